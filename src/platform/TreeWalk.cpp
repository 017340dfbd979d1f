#include "platform/TreeWalk.h"

#include "platform/DirEntries.h"
#include "platform/TreeWalkCrew.h"
#include "platform/TreeWalkDescriptor.h"
#include "platform/TreeWalkEngine.h"
#include "platform/TreeWalkPlan.h"

// One thread walks depth first (TreeWalkEngine.h). Several share the work by directories: a
// thread that runs out takes half of what another has left at its shallowest level, or reads on
// in a large directory that another is listing, so that one directory of many entries keeps every
// thread busy too (TreeWalkCrew.h). Each thread keeps only its own few levels open, within a
// share of the descriptors that the open-file limit leaves (TreeWalkPlan.h).
//
// What an entry is, and how a subdirectory is opened, is MountScope's (DirEntries.h), the rule
// the directory search follows too: the walk stays on the mount it starts on, and a mount point
// below it is neither counted nor opened.

namespace platform {

void WalkTree(const std::string& path, WalkFigures& totals, const WalkOptions& options) {
  if (options.Breakdown != nullptr) *options.Breakdown = WalkBreakdown{};
  walk::Descriptor start(OpenDirectory(path));
  if (!start.IsOpen()) return;
  MountScope mount;  // the start's: a walk never leaves it
  if (!mount.Start(start.Get())) return;
  walk::Tally tally(options.Breakdown != nullptr);
  const walk::CrewPlan plan = walk::PlanThreads(options.Threads);
  if (plan.ThreadsOnDisk == 1) {
    walk::LevelWalker walker({.Mount = &mount,
                              .Sums = &tally,
                              .Cancel = options.Cancel,
                              .Progress = options.Progress,
                              .MaxOpenLevels = plan.MaxOpenLevels});
    walker.WalkStart(std::move(start));
    walker.Flush();
  } else {
    walk::Crew crew(mount, tally, options.Cancel, options.Progress, plan);
    crew.Run(std::move(start));
  }
  tally.AddTo(totals, options.Breakdown);
}

}  // namespace platform
