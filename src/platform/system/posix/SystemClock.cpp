// The local time through the C library, as POSIX systems keep it.
#include <time.h>

#include <chrono>
#include <ctime>

#include "platform/system/Clock.h"

namespace tapestra {

TDateTime SystemClock::now() const {
  using namespace std::chrono;
  const auto nowPoint = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(nowPoint);
  std::tm local{};
  // localtime_r alone keeps the time zone it saw first; tzset looks again (TZ, and the
  // system's zone file when that was replaced), so a zone changed while we run is followed.
  tzset();
  localtime_r(&seconds, &local);
  const auto ms = duration_cast<milliseconds>(nowPoint.time_since_epoch()).count() % 1000;
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms)});
}

int UtcOffsetMinutesOn(int year, int month, int day) {
  std::tm noon{};
  noon.tm_year = year - 1900;
  noon.tm_mon = month - 1;
  noon.tm_mday = day;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;  // the zone's rules say whether summer time is in force
  tzset();
  if (std::mktime(&noon) == static_cast<std::time_t>(-1)) return 0;
  return static_cast<int>(noon.tm_gmtoff / 60);
}

}  // namespace tapestra
