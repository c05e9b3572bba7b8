#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "core/MenuState.h"
#include "core/Settings.h"
#include "platform/system/IniFile.h"
#include "platform/system/MessageBox.h"

namespace tapestra {

// Names of the filters as the configuration and the settings list spell them.
const char* ResizeModeName(TResizeMode mode);
// Exact, case-sensitive match of the nine names; nothing for any other text.
std::optional<TResizeMode> ResizeModeFromExactName(const std::string& name);
// The same match for the configuration reader: anything else is Bilinear.
TResizeMode ResizeModeFromName(const std::string& name);

// The pictures of CurrentPictures as one value: separated by "|"; a path holding "|" or a
// double quote is written in double quotes, its quotes doubled. Reading gives back the list
// written; an empty text is an empty list.
std::string JoinPictureList(const std::vector<std::string>& paths);
std::vector<std::string> SplitPictureList(const std::string& text);

// Reads sections Main, Auto, Settings, SpecialDays and — in random order without
// shuffle-at-start — Pictures, in that order, into the model and the tray menu states.
void ReadIni(const IniFile& ini, Settings& s, MenuState& menu, std::vector<std::string>& pictures);

// Section writers: each replaces its whole section in ini.
void WriteMainSection(IniFile& ini, const Settings& s, const MenuState& menu);
void WritePicturesSection(IniFile& ini, const Settings& s,
                          const std::vector<std::string>& pictures);
void WriteAutoSection(IniFile& ini, const Settings& s);
void WriteSettingsSection(IniFile& ini, const Settings& s);
// Special days whose dated year and month lie before today's month are dropped; the keys
// keep the entries' indexes, so they may have gaps.
void WriteSpecialDaysSection(IniFile& ini, const Settings& s, TDateTime today);

// The text shown when the data folder cannot be created or the file cannot be written.
std::string FolderErrorMessage(const std::string& iniPath);
// The box for a configuration file that could not be written: which file, and why.
std::string SaveErrorMessage(const std::string& file, const std::string& reason);

// The writers' common path: makes sure the data folder exists (its last level only), reads
// the file as it is now, lets fill replace sections, and replaces the file atomically. On
// failure shows the folder error and writes nothing; returns whether the file was written.
template <typename Fill>
bool WriteConfiguration(const Settings& s, MessageBox& box, Fill fill);

bool PrepareConfigurationWrite(const Settings& s, MessageBox& box);
bool FinishConfigurationWrite(const Settings& s, const IniFile& ini, MessageBox& box);

template <typename Fill>
bool WriteConfiguration(const Settings& s, MessageBox& box, Fill fill) {
  if (!PrepareConfigurationWrite(s, box)) return false;
  IniFile ini(s.INIPath + s.INIFile);
  fill(ini);
  return FinishConfigurationWrite(s, ini, box);
}

}  // namespace tapestra
