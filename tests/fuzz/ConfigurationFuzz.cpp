// Any bytes as a configuration file read into the settings: the monitors' groups and
// positions and the pictures shown per monitor, written back by their writers, read back as
// they were read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "platform/system/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Settings s;
  MenuState menu;
  std::vector<std::string> pictures;
  ReadIni(IniFile::FromContent("/nonexistent/fuzz.ini", text), s, menu, pictures);

  IniFile ini = IniFile::FromContent("/nonexistent/fuzz.ini", "");
  WriteMainSection(ini, s, menu);
  WriteAutoSection(ini, s);
  Settings again;
  std::vector<std::string> none;
  ReadIni(IniFile::FromContent("/nonexistent/fuzz.ini", ini.content()), again, menu, none);
  if (again.MonitorGroups != s.MonitorGroups || again.MonitorPositions != s.MonitorPositions ||
      again.CurrentPictures != s.CurrentPictures ||
      again.PortraitToPortrait != s.PortraitToPortrait) {
    std::abort();
  }
  return 0;
}
