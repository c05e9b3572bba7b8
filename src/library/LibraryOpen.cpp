#include "library/LibraryOpen.h"

#include "platform/system/DataFolder.h"

namespace tapestra {

LibraryOpenResult OpenPictureLibrary(PictureDatabase& db, const std::string& dataFolder,
                                     MessageBox& box) {
  // Without a data folder there is no library to open or create.
  if (!EnsureFolder(dataFolder)) return LibraryOpenResult::NoDataFolder;
  const std::string path = dataFolder + "Lumeno.sdb";
  if (db.Open(path)) return LibraryOpenResult::Opened;
  box.error(DatabaseOpenErrorText(path));
  return LibraryOpenResult::Failed;
}

}  // namespace tapestra
