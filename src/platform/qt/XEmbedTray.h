#pragma once

namespace tapestra {

// True when an XEmbed tray runs on the program's X display (an owner of the selection
// _NET_SYSTEM_TRAY_S<screen>); false on other platforms. Kept apart: Xlib's macros clash
// with Qt's names.
bool XEmbedTrayPresent();

}  // namespace tapestra
