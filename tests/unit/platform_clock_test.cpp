// The year the About window shows is the calendar year of the user's time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/Clock.h"

namespace {

// Sets TZ for the test's duration and restores it.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// The year of Greenwich time `offsetHours` ahead of now.
int UtcYearAhead(int offsetHours) {
  const std::time_t shifted = std::time(nullptr) + offsetHours * 3600;
  std::tm utc{};
  gmtime_r(&shifted, &utc);
  return utc.tm_year + 1900;
}

TEST(Clock, TheYearIsTheOneOfTheUsersTimeZone) {
  // POSIX zone names count hours west of Greenwich: "UTC-14" is fourteen hours ahead of it.
  const struct {
    const char* Zone;
    int HoursAhead;
  } zones[] = {{"UTC0", 0}, {"UTC-14", 14}, {"UTC+12", -12}};
  for (const auto& zone : zones) {
    TimeZone tz(zone.Zone);
    EXPECT_EQ(platform::CurrentYear(), UtcYearAhead(zone.HoursAhead)) << zone.Zone;
  }
}

}  // namespace
