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

}  // namespace tapestra
