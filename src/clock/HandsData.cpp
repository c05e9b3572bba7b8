#include "clock/HandsData.h"

#include <charconv>
#include <cmath>
#include <map>
#include <system_error>

#include "platform/system/IniFile.h"

namespace tapestra {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One point value: the angle before the first comma, the length after it; without a comma
// the whole value is the length. An empty part reads as 0.
bool ParsePoint(std::string_view value, RECHand& point) {
  const auto part = [](std::string_view text, double& number) {
    if (TrimBlanks(text).empty()) {
      number = 0;
      return true;
    }
    return ParseHandNumber(text, number);
  };
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    point.RAD = 0;
    return part(value, point.LEN);
  }
  return part(value.substr(0, comma), point.RAD) && part(value.substr(comma + 1), point.LEN);
}

// p0 … pn become p0 … pn, p'n … p'1: the other half of a hand symmetric about its axis.
void Mirror(HandOutline& outline) {
  for (std::size_t j = outline.size(); j-- > 1;) {
    outline.push_back(RECHand{kTwoPi - outline[j].RAD, outline[j].LEN});
  }
}

// Reads one section into the four outputs; false when a value is not a number.
bool ReadHandType(const IniFile& file, const std::string& section, HandOutline& hour,
                  HandOutline& minute, HandOutline& second, double& cap) {
  const IniEntries entries = file.readSection(section);
  // Values are looked up by key name the way the INI reader does it (case-insensitive, the
  // first of equal names wins), so keys spelled alike share the first one's value. The map
  // keeps a long section from costing a scan per key.
  std::map<std::string, const std::string*> firstValue;
  for (const auto& [key, value] : entries) {
    std::string lower = key;
    for (char& c : lower) c = LowerAscii(c);
    firstValue.try_emplace(std::move(lower), &value);
  }
  const auto valueOf = [&](const std::string& key) -> std::string_view {
    std::string lower = key;
    for (char& c : lower) c = LowerAscii(c);
    const auto found = firstValue.find(lower);
    return found == firstValue.end() ? std::string_view() : std::string_view(*found->second);
  };

  for (const auto& entry : entries) {
    const std::string& key = entry.first;
    if (key.empty()) continue;
    if (key.compare(0, 2, "CP") == 0) {
      // The cap is always read under "CP" itself, so a key "CP2" without a "CP" fails.
      if (!ParseHandNumber(valueOf("CP"), cap)) return false;
    }
    HandOutline* list = nullptr;
    switch (key.front()) {
      case 'H':
        list = &hour;
        break;
      case 'M':
        list = &minute;
        break;
      case 'S':
        list = &second;
        break;
      default:
        break;
    }
    if (list != nullptr) {
      RECHand point;
      if (!ParsePoint(valueOf(key), point)) return false;
      list->push_back(point);
    }
  }
  return true;
}

}  // namespace

bool ParseHandNumber(std::string_view text, double& value) {
  text = TrimBlanks(text);
  // Check the grammar first: from_chars alone would take "inf", "nan" and hexadecimal
  // prefixes apart differently from a plain decimal reader.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;

  // from_chars takes no leading '+' and ignores the locale; a leading 0 and no trailing
  // point keep ".5" and "5." within the forms every implementation of it accepts.
  std::string unsignedText = "0";
  unsignedText.append(text.substr(start));
  if (unsignedText.back() == '.') unsignedText.pop_back();
  double magnitude = 0;
  const char* const end = unsignedText.data() + unsignedText.size();
  const auto result = std::from_chars(unsignedText.data(), end, magnitude);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

HandTables ReadHandsData(const IniFile& file) {
  HandTables tables;
  for (const std::string& section : file.sectionNames()) {
    HandOutline hour, minute, second;
    double cap = 0;
    if (!ReadHandType(file, section, hour, minute, second, cap)) continue;
    const bool asWritten = !section.empty() && (section.back() == 'X' || section.back() == 'x');
    if (!asWritten) {
      Mirror(hour);
      Mirror(minute);
      Mirror(second);
    }
    tables.ARHandH.push_back(std::move(hour));
    tables.ARHandM.push_back(std::move(minute));
    tables.ARHandS.push_back(std::move(second));
    tables.ARCTR.push_back(cap);
  }
  return tables;
}

HandTables ReadHandsData(const std::string& path) {
  return ReadHandsData(IniFile(path));
}

std::int32_t CountHands(const IniFile& file) {
  return static_cast<std::int32_t>(file.sectionNames().size());
}

std::int32_t CountHands(const std::string& path) {
  return CountHands(IniFile(path));
}

}  // namespace tapestra
