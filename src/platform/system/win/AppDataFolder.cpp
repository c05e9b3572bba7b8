// The user's roaming application-data folder (%APPDATA%), as the shell knows it.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/system/DataFolder.h"
#include "platform/system/win/WideText.h"

namespace tapestra {

std::string GetAppDataPath() {
  PWSTR folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
    path = Narrow(folder, wcslen(folder));
  }
  CoTaskMemFree(folder);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

}  // namespace tapestra
