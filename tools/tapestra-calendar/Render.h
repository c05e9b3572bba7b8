#pragma once

#include <string>

#include "base/DateTime.h"

namespace tapestra {

// Draws the month of today at width × height as the desktop calendar does, flattened over
// white, into the PNG file out; the Settings, SpecialDays and Calendar sections from iniPath
// (defaults when empty). Prints the number of week rows; 0 when done, 1 when the picture
// could not be written or a special day is bad, 2 in a build without Qt.
int Render(int argc, char** argv, TDateTime today, int width, int height, const std::string& out,
           const std::string& iniPath);

}  // namespace tapestra
