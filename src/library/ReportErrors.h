#pragma once

#include <exception>

#include "library/PictureDatabase.h"
#include "platform/system/MessageBox.h"

namespace tapestra {

// Runs a dialog's handler. An error is shown in an error box, a library error in Japanese with
// SQLite's text below, and the dialog stays usable: nothing may escape into Qt's event loop.
template <class F>
void ReportErrors(MessageBox& box, F&& handler) {
  try {
    handler();
  } catch (const SqliteError& e) {
    box.error(DatabaseErrorText(e));
  } catch (const std::exception& e) {
    box.error(e.what());
  }
}

}  // namespace tapestra
