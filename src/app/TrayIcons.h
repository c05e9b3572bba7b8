#pragma once

#include <QIcon>

namespace tapestra {

// The two tray pictures: a framed landscape, grey while auto-change is off (index 0) and in
// colour with a turning arrow while it is on (index 1). Sizes 16 to 64 px from the program's
// resources (resources/icons, rendered from the SVGs there).
QIcon MakeTrayIcon(int index);

}  // namespace tapestra
