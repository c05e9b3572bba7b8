#pragma once

#include <memory>

#include "platform/desktop/Desktop.h"

namespace tapestra {

// The Windows desktop: the placement in the current user's "Control Panel\Desktop" values,
// the wallpaper through SystemParametersInfoW, the background colour as the system colour
// COLOR_BACKGROUND and in "Control Panel\Colors", where the next logon reads it.
//
// Windows shows one wallpaper file on every monitor, placed on each by the same values; a
// change that gives each monitor its own picture hands over the primary monitor's.
std::unique_ptr<Desktop> CreateWindowsDesktop();

}  // namespace tapestra
