// A build without Qt draws no pictures: render and dial are malformed commands there.
#include "tapestra-clock/Pictures.h"

namespace tapestra {

void StartPictures(int, char**) {}

bool PicturesAvailable() {
  return false;
}

bool SaveClockPicture(const HandTables&, const ClockLook&, int, int, int, const std::string&) {
  return false;
}

DialSaved SaveDialFace(int, const std::string&) {
  return DialSaved::NotWritten;
}

}  // namespace tapestra
