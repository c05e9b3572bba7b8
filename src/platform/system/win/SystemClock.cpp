// Local time as Windows keeps it: the zone set for the user, followed when it changes.
#include <windows.h>

#include "platform/system/Clock.h"

namespace tapestra {

TDateTime SystemClock::now() const {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return EncodeDateTime(
      {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
}

int UtcOffsetMinutesOn(int year, int month, int day) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = 12;
  SYSTEMTIME utc{};
  FILETIME localFile, utcFile;
  // The user's zone with the rules of that year, summer time included.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !SystemTimeToFileTime(&local, &localFile) || !SystemTimeToFileTime(&utc, &utcFile))
    return 0;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                  t.dwLowDateTime);
  };
  // FILETIME counts 100 ns.
  return static_cast<int>((ticks(localFile) - ticks(utcFile)) / 600'000'000LL);
}

}  // namespace tapestra
