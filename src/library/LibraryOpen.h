#pragma once

#include <string>

#include "library/PictureDatabase.h"
#include "platform/system/MessageBox.h"

namespace tapestra {

enum class LibraryOpenResult {
  Opened,
  NoDataFolder,  // the main window has reported the folder; the program runs without a library
  Failed,        // reported in the error box; the program ends
};

// Opens the library of the data folder, dataFolder + "Lumeno.sdb" (created when missing).
// A library that cannot be opened is reported in the error box "[<path>] が読めません" and
// stays closed; the caller then runs the exit command.
LibraryOpenResult OpenPictureLibrary(PictureDatabase& db, const std::string& dataFolder,
                                     MessageBox& box);

}  // namespace tapestra
