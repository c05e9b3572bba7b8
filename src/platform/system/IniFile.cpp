#include "platform/system/IniFile.h"

#include <algorithm>
#include <limits>

#include "platform/system/FileBytes.h"

namespace tapestra {

// A configuration is some kilobytes; anything this large is not one of ours.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The profile functions drop one pair of matching quotes around a value.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  bool readable = true;
  parse(ReadWholeFile(path_, kMaxFileBytes, readable));
  unreadable_ = !readable;
}

IniFile IniFile::FromContent(std::string path, const std::string& content) {
  IniFile ini(std::string{});
  ini.path_ = std::move(path);
  ini.parse(content);
  return ini;
}

std::string IniFile::content() const {
  std::string text = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const Section& s : sections_) {
    for (const Line& line : s.lines) {
      text += line.text;
      text += '\n';
    }
  }
  return text;
}

void IniFile::parse(const std::string& content) {
  sections_.clear();
  sections_.push_back(Section{});  // lines before the first header
  std::size_t pos = 0;
  byteOrderMark_ = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (byteOrderMark_) pos = 3;
  while (pos < content.size()) {
    // Lines end in LF, CR LF or a lone CR (an old Mac editor): a lone CR must not join the
    // whole file into one line.
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = content.size();
    std::string text = content.substr(pos, end - pos);
    pos = end + 1;
    if (end < content.size() && content[end] == '\r' && pos < content.size() &&
        content[pos] == '\n') {
      ++pos;
    }

    Line line{text, {}, {}, {}};
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
      const std::size_t close = trimmed.find(']');
      line.section =
          Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      sections_.push_back(Section{line.section, {line}});
      continue;
    }
    if (!trimmed.empty() && trimmed.front() != ';') {
      const std::size_t eq = trimmed.find('=');
      if (eq != std::string::npos) {
        line.key = Trim(trimmed.substr(0, eq));
        line.value = Unquote(Trim(trimmed.substr(eq + 1)));
      }
    }
    sections_.back().lines.push_back(std::move(line));
  }
}

const IniFile::Section* IniFile::findSection(const std::string& name) const {
  // The unnamed leading block (index 0) is never a section.
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, name)) return &sections_[i];
  }
  return nullptr;
}

IniFile::Section* IniFile::findSection(const std::string& name) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

bool IniFile::hasSection(const std::string& section) const {
  return findSection(section) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
  return names;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const Section* s = findSection(section);
  if (s == nullptr) return fallback;
  for (const Line& line : s->lines) {
    if (!line.key.empty() && SameName(line.key, key)) return line.value;
  }
  return fallback;
}

bool IniFile::ParseInteger(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = LowerAscii(text[i]);
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    if (magnitude > std::int64_t{1} << 32) return false;
  }
  const std::int64_t result = negative ? -magnitude : magnitude;
  // Hexadecimal may spell the full unsigned 32-bit range, as colour values sometimes are.
  if (base == 16 && !negative && result <= std::numeric_limits<std::uint32_t>::max()) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    return true;
  }
  if (result < std::numeric_limits<std::int32_t>::min() ||
      result > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(result);
  return true;
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key,
                                  std::int32_t fallback) const {
  std::int32_t value = 0;
  return ParseInteger(readString(section, key, std::string()), value) ? value : fallback;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

IniEntries IniFile::readSection(const std::string& section) const {
  IniEntries entries;
  const Section* s = findSection(section);
  if (s == nullptr) return entries;
  for (const Line& line : s->lines) {
    if (!line.key.empty()) entries.emplace_back(line.key, line.value);
  }
  return entries;
}

void IniFile::replaceSection(const std::string& section, const IniEntries& entries) {
  Section* s = findSection(section);
  if (s == nullptr) {
    sections_.push_back(Section{section, {Line{"[" + section + "]", section, {}, {}}}});
    s = &sections_.back();
  }
  s->lines.resize(1);  // keep the header line as it stands
  // Later sections of the same name would shadow nothing but still be read back: drop them.
  const auto first = static_cast<std::size_t>(s - sections_.data());
  for (std::size_t i = sections_.size() - 1; i > first; --i) {
    if (SameName(sections_[i].name, section))
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  s = &sections_[first];
  for (const auto& [key, value] : entries) {
    // A line break in a value (Linux file names may hold one) would end the line and let the
    // rest pose as keys or sections of its own; it is written as a blank.
    std::string oneLine = value;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::replace_if(oneLine.begin(), oneLine.end(), isBreak, ' ');
    s->lines.push_back(Line{key + "=" + oneLine, {}, key, Unquote(Trim(oneLine))});
  }
}

void IniFile::eraseSection(const std::string& section) {
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
}

bool IniFile::save(std::string* error) const {
  if (unreadable_) {
    if (error != nullptr) *error = "読めなかったファイルなので、置き換えません。";
    return false;
  }
  return ReplaceFileContent(path_, content(), error);
}

}  // namespace tapestra
