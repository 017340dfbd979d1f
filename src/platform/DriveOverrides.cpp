/*
 * Keeps the process-wide overrides behind one mutex, handed out and replaced whole.
 */
#include "platform/DriveOverrides.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex g_overridesMutex;
DriveOverrides g_overrides;

}  // namespace

DriveOverrides CurrentOverrides() {
  std::lock_guard<std::mutex> lock(g_overridesMutex);
  return g_overrides;
}

void SetDriveOverrides(DriveOverrides overrides) {
  std::lock_guard<std::mutex> lock(g_overridesMutex);
  // Copies handed out earlier keep the functions they were taken with.
  g_overrides = std::move(overrides);
}

}  // namespace platform
