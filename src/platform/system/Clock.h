#pragma once

#include "base/DateTime.h"

namespace tapestra {

// The one source of "now", so tests can run the scheduler on a fixed or moving clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime now() const = 0;  // local wall-clock time
};

class SystemClock final : public Clock {
 public:
  TDateTime now() const override;
};

// The machine's offset from UTC in minutes at noon of a local date (east positive), so that a
// day with a change to or from summer time gets the offset of most of its daylight.
int UtcOffsetMinutesOn(int year, int month, int day);

}  // namespace tapestra
