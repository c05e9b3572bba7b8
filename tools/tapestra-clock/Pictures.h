#pragma once
// The clock tool's pictures, drawn with Qt (Pictures.cpp); a build without Qt has none
// (NoPictures.cpp).

#include <string>

#include "clock/ClockSettings.h"
#include "clock/HandsData.h"

namespace tapestra {

// The Hands.dat shipped with the program (generated from resources/clock/Hands.dat).
extern const char* const kShippedHands;

// Starts what drawing needs (Qt's application object, offscreen unless told otherwise).
void StartPictures(int argc, char** argv);
bool PicturesAvailable();

// The composed clock on a white desktop at that time, saved as PNG; false when not written.
bool SaveClockPicture(const HandTables& hands, const ClockLook& look, int hour, int minute,
                      int second, const std::string& out);

enum class DialSaved { Saved, NoSuchDial, NotWritten };
// Dial face number (1 … 21) saved as PNG.
DialSaved SaveDialFace(int number, const std::string& out);

}  // namespace tapestra
