#include "exif/ExifData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/system/Charset.h"

namespace tapestra {

namespace {

std::string Hex(std::uint64_t value, int minDigits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llX", minDigits, static_cast<unsigned long long>(value));
  return buf;
}

std::string Decode(Charset charset, const std::uint8_t* data, std::size_t size) {
  std::string out;
  DecodeText(charset, data, size, out);
  return out;
}

// Tags never shown from the 0th, 1st and Exif IFDs: TIFF/EP internals, tiles, the maker note,
// colour profiles and the like.
constexpr std::uint16_t kIgnoreIFDS[] = {254,   255,   317,   322,   323,   324,   325,
                                         330,   347,   33421, 33422, 33423, 33723, 34675,
                                         34857, 34858, 34859, 37387, 37388, 37389, 37393,
                                         37394, 37395, 37397, 37398, 37500, 50341};

constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteropPointer = 0xA005;

bool Ignored(std::uint16_t tag) {
  return std::find(std::begin(kIgnoreIFDS), std::end(kIgnoreIFDS), tag) != std::end(kIgnoreIFDS);
}

// The shown part of a label source: what stands inside its outermost ASCII parentheses
// ("ImageWidth(画像の幅)" → "画像の幅"); a source without "(" stays whole.
std::string LabelOf(const std::string& source) {
  const std::size_t open = source.find('(');
  const std::size_t start = open == std::string::npos ? 0 : open + 1;
  const std::size_t end =
      !source.empty() && source.back() == ')' ? source.size() - 1 : source.size();
  return end > start ? source.substr(start, end - start) : std::string();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size, const ExifSettings& settings,
         std::vector<std::string>& exifStrings)
      : data_(data), size_(size), settings_(settings), ExifStrings(exifStrings) {}

  bool AnalyzeExif() {
    pos_ = 0;
    Marker = ReadBE16();
    if (Marker == 0xFFD8) {
      ReadJpeg();
      return true;
    }
    const char* text = "  *** Not Jpeg file. Marker=$";
    switch (Marker) {
      case 0x8950:
        text = "  *** Must be PNG file. Marker=$";
        break;
      case 0x4749:
        text = "  *** Must be GIF file. Marker=$";
        break;
      case 0x424D:
        text = "  *** Must be BMP file. Marker=$";
        break;
      case 0x4D4D:
      case 0x4949:
        text = "  *** Must be TIFF file. Marker=$";
        break;
      case 0x4D5A:
        text = "  *** Executable file? Marker=$";
        break;
    }
    ExifStrings.push_back(text + Hex(Marker, 4));
    return false;
  }

  // A bare TIFF structure, as HEIF files keep their Exif block: the sections alone.
  bool AnalyzeTiff() {
    pos_ = 0;
    ExifStrings.clear();
    if (!Has(8) ||
        !((data_[0] == 'I' && data_[1] == 'I') || (data_[0] == 'M' && data_[1] == 'M'))) {
      return false;
    }
    ReadTIFF();
    TraceStrings.clear();
    return !ExifStrings.empty();
  }

 private:
  // ---- FmStream: positioned reads; a position may lie beyond the end ----------------------

  bool Has(std::uint64_t n) const { return pos_ <= size_ && size_ - pos_ >= n; }

  // Bytes beyond the end read as 0; the position moves past the bytes that exist.
  void Read(std::uint8_t* dst, std::size_t n) {
    std::memset(dst, 0, n);
    if (pos_ >= size_) return;
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos_));
    std::memcpy(dst, data_ + pos_, got);
    pos_ += got;
  }

  // JPEG marker words and segment lengths are big-endian.
  std::uint16_t ReadBE16() {
    std::uint8_t b[2];
    Read(b, 2);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
  }

  // TIFF fields follow the byte order of the TIFF header.
  bool BigEndian() const { return order_ == ByteOrder::Big; }
  std::uint16_t Get16(const std::uint8_t* b) const {
    return static_cast<std::uint16_t>(BigEndian() ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
  }
  std::uint32_t Get32(const std::uint8_t* b) const {
    return BigEndian() ? std::uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3]
                       : std::uint32_t{b[3]} << 24 | b[2] << 16 | b[1] << 8 | b[0];
  }

  // Offsets inside the TIFF data count from its header, in 32-bit arithmetic.
  std::uint32_t TiffPosition(std::uint32_t offset) const {
    return static_cast<std::uint32_t>(FmBasePos + offset);
  }

  // ---- The marker walk ----------------------------------------------------------------------

  void Trace(std::uint64_t at, const char* name) {
    TraceStrings.push_back("ADRS=$" + Hex(at, 6) + " TAG=$" + Hex(Marker, 4) + name);
  }

  void ReadJpeg() {
    bool existAPP1 = false;
    TraceStrings.assign(1, "\r\n" + std::string(20, '-'));
    while (static_cast<std::int64_t>(pos_) < static_cast<std::int64_t>(size_) - 2) {
      const std::uint64_t at = pos_;
      Marker = ReadBE16();
      if (Marker >> 8 != 0xFF) break;
      if (Marker == 0xFFFF) continue;  // fill bytes
      if (Marker == 0xFFDA) {
        Trace(at, " SOS");
        TraceStrings.push_back("ADRS=$" + Hex(SeekEOI(), 6) + " TAG=$FFD9 EOI");
        break;
      }
      switch (Marker) {
        case 0xFFE1:
          Trace(at, " APP1");
          if (existAPP1) {
            SkipSegment();
          } else {
            ReadAPP1();
          }
          existAPP1 = true;
          continue;
        case 0xFFFE:
          Trace(at, " COM");
          ReadCOM();
          continue;
        case 0xFFE0:
          Trace(at, " APP0 JFIF");
          break;
        case 0xFFE2:
          Trace(at, " APP2");
          break;
        case 0xFFDB:
          Trace(at, " DQT");
          break;
        case 0xFFC4:
          Trace(at, " DHT");
          break;
        case 0xFFDD:
          Trace(at, " DRI");
          break;
        case 0xFFC0:
          Trace(at, " SOF");
          break;
        case 0xFFEC:
          Trace(at, " Ducky");
          break;
        case 0xFFED:
          Trace(at, " Photo");
          break;
        case 0xFFEE:
          Trace(at, " Adobe");
          break;
        default:
          Trace(at, "");
          break;
      }
      SkipSegment();
    }
    ExifStrings.insert(ExifStrings.end(), TraceStrings.begin(), TraceStrings.end());
    TraceStrings.clear();
  }

  // Lengths count themselves; 0 and 1 wrap to 65534 and 65535 as the 16-bit field does.
  std::uint16_t SegmentBytes() { return static_cast<std::uint16_t>(ReadBE16() - 2); }

  void SkipSegment() { pos_ += SegmentBytes(); }

  void ReadCOM() {
    const std::uint16_t n = SegmentBytes();
    const std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(pos_, size_));
    const std::size_t got = std::min<std::size_t>(n, size_ - start);
    pos_ = start + got;
    // Comments carry no character set; Japanese ones are UTF-8 or Shift_JIS.
    const std::string text = Decode(Charset::Utf8OrShiftJis, data_ + start, got);
    ExifStrings.push_back("\r\n");
    ExifStrings.push_back("<< Comment >>");
    ExifStrings.push_back(std::string(TrimControls(text)));
  }

  // The end-of-image marker: the file's last two bytes when they are one, else the first one
  // behind the scan's start, else the start itself.
  std::uint64_t SeekEOI() const {
    const std::uint64_t cp = pos_;
    if (size_ >= 2 && data_[size_ - 2] == 0xFF && data_[size_ - 1] == 0xD9) return size_ - 2;
    // Bytes are read one by one, and a 0xFF takes the byte behind it along, so "FF FF D9" is no
    // match; memchr only skips the single bytes in between.
    const std::int64_t end = static_cast<std::int64_t>(size_) - 2;
    std::uint64_t p = cp;
    while (static_cast<std::int64_t>(p) < end) {
      const void* ff = std::memchr(data_ + p, 0xFF, static_cast<std::size_t>(end - p));
      if (ff == nullptr) break;
      p = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(ff) - data_);
      if (data_[p + 1] == 0xD9) return p;
      p += 2;
    }
    return cp;
  }

  void ReadAPP1() {
    const std::uint64_t cp = pos_;
    const std::uint16_t length = ReadBE16();
    std::uint8_t head[6];  // "Exif", NUL, padding
    Read(head, 6);
    if (std::memcmp(head, "Exif", 4) == 0) ReadTIFF();
    pos_ = cp + length;
  }

  // ---- The TIFF structure -------------------------------------------------------------------

  void ReadTIFF() {
    std::vector<std::string> Exif0, Exif1, ExifX, ExifG, ExifI;
    subLists_[0] = &ExifX;
    subLists_[1] = &ExifG;
    subLists_[2] = &ExifI;
    FmBasePos = static_cast<std::uint32_t>(pos_);
    std::uint8_t header[8];
    const bool whole = Has(8);
    Read(header, 8);
    BO = static_cast<std::uint16_t>(header[1] << 8 | header[0]);
    order_ = BO == 0x4D4D ? ByteOrder::Big : ByteOrder::Little;
    if (BO == 0x4D4D) TraceStrings.push_back("  Byte Order=$4D4D (ビッグエンディアン)");
    if (BO == 0x4949) TraceStrings.push_back("  Byte Order=$4949 (リトルエンディアン)");

    // The 1st IFD's offset stands right behind the 0th IFD's entries.
    if (whole && ReadIFD(TiffPosition(Get32(header + 4)), Exif0, '0') && Has(4)) {
      std::uint8_t next[4];
      Read(next, 4);
      const std::uint32_t offset = Get32(next);
      if (offset != 0) ReadIFD(TiffPosition(offset), Exif1, '1');
    }

    ExifStrings.clear();
    auto section = [&](const std::vector<std::string>& lines, const char* heading, bool first) {
      if (lines.empty()) return;
      if (!first) ExifStrings.push_back("\r\n");
      ExifStrings.push_back(heading);
      ExifStrings.insert(ExifStrings.end(), lines.begin(), lines.end());
    };
    section(Exif0, "<< 0th IFD >>", true);
    section(ExifX, "<< Exif IFD >>", false);
    section(ExifG, "<< GPS IFD >>", false);
    section(ExifI, "<< Interoperability IFD >>", false);
    section(Exif1, "<< 1st IFD >>", false);
  }

  // Reads the IFD at position into list. False when the IFD was not entered (seen before, too
  // deep) or ended before its last entry (outside the file, analysis budget spent), so that
  // what follows its entries is not to be trusted.
  bool ReadIFD(std::uint32_t position, std::vector<std::string>& list, char Mk) {
    if (depth_ >= kMaxIfdDepth) return false;
    if (!entered_.insert(position).second) return false;
    pos_ = position;
    if (!Has(2)) return false;
    std::uint8_t count[2];
    Read(count, 2);
    const std::uint16_t DE = Get16(count);
    ++depth_;
    bool complete = true;
    for (std::uint16_t i = 0; i < DE; ++i) {
      if (entries_ >= kMaxExifEntries || !Has(12)) {
        complete = false;
        break;
      }
      ++entries_;
      std::uint8_t field[12];
      Read(field, 12);
      IFDRec entry;
      entry.ID = Get16(field);
      entry.DataType = Get16(field + 2);
      entry.Count = Get32(field + 4);
      entry.Offset = Get32(field + 8);
      entry.IDX = entry.ID;
      if (entry.ID == kExifPointer || entry.ID == kGpsPointer || entry.ID == kInteropPointer) {
        // Followed whatever the entry's type; the pointer itself gives no line.
        const std::uint64_t back = pos_;
        const int kind = entry.ID == kExifPointer ? 0 : entry.ID == kGpsPointer ? 1 : 2;
        ReadIFD(TiffPosition(entry.Offset), *subLists_[kind], "XGI"[kind]);
        pos_ = back;
        continue;
      }
      const std::string line = GetExifNote(entry, field + 8, Mk);
      if (!line.empty() && line[0] != '$') list.push_back(line);
    }
    --depth_;
    return complete;
  }

  // Raw gets the whole values that lie inside the file and the analysis budget: from the value
  // field itself when they fit in 4 bytes, else from their offset.
  void ReadValue(IFDRec& entry, const std::uint8_t* valueField) {
    const std::uint32_t size = DataLength(entry.DataType);
    const std::uint64_t length = std::uint64_t{entry.Count} * size;
    if (length <= 4) {
      entry.Raw.assign(valueField, valueField + length);
      return;
    }
    const std::uint32_t at = TiffPosition(entry.Offset);
    std::uint64_t n = at < size_ ? std::min<std::uint64_t>(length, size_ - at) : 0;
    n = std::min<std::uint64_t>(n, kMaxExifValueBytes - valueBytes_);
    n -= n % size;
    valueBytes_ += static_cast<std::size_t>(n);
    entry.Raw.assign(data_ + at, data_ + at + n);
  }

  std::string GetExifNote(IFDRec& entry, const std::uint8_t* valueField, char Mk) {
    const bool main = Mk != 'G' && Mk != 'I';
    if (main && Ignored(entry.ID)) return {};
    const std::string label = LabelOf(Mk == 'G'   ? SetGPSID(entry.ID)
                                      : Mk == 'I' ? SetIntID(entry.ID)
                                                  : SetID(entry.ID));
    // Unknown tags are not shown; their bytes are not needed.
    if (label.empty() || label[0] == '$') return {};
    ReadValue(entry, valueField);
    const std::string text = ReadData(entry, BigEndian());
    const std::optional<std::string> value =
        Mk == 'G'   ? SetGPSData(entry.ID, text, entry.Raw, settings_, order_)
        : Mk == 'I' ? SetIntData(entry.ID, text)
                    : SetData(entry.ID, text, entry.Raw, settings_, order_);
    // A value the rules cannot read (a version stored as text, a zero exposure time) is shown
    // as it stands rather than losing the rest of the analysis.
    return label + "=" + value.value_or(text);
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t pos_ = 0;
  const ExifSettings& settings_;
  ByteOrder order_ = ByteOrder::Little;
  std::vector<std::string>& ExifStrings;
  std::vector<std::string> TraceStrings;
  std::uint16_t Marker = 0;
  std::uint16_t BO = 0;
  std::uint32_t FmBasePos = 0;
  // The lists of the Exif, GPS and Interoperability IFDs while ReadTIFF runs.
  std::vector<std::string>* subLists_[3] = {};
  std::set<std::uint32_t> entered_;
  int depth_ = 0;
  std::size_t entries_ = 0;
  std::size_t valueBytes_ = 0;
};

}  // namespace

std::uint32_t DataLength(std::uint16_t dataType) {
  switch (dataType) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 0;
  }
}

std::string ReadData(const IFDRec& entry, bool bigEndian) {
  const std::uint32_t size = DataLength(entry.DataType);
  if (size == 0 || entry.DataType == 11 || entry.DataType == 12) return {};
  const std::size_t n = std::min<std::size_t>(entry.Raw.size() / size, entry.Count);
  const std::uint8_t* b = entry.Raw.data();
  auto u16 = [&](const std::uint8_t* p) -> std::uint16_t {
    return static_cast<std::uint16_t>(bigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  };
  auto u32 = [&](const std::uint8_t* p) -> std::uint32_t {
    return bigEndian ? std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                     : std::uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
  };
  if (entry.DataType == 2) return Decode(Charset::Latin1, b, n);
  std::string out;
  char buf[32];
  for (std::size_t i = 0; i < n; ++i, b += size) {
    if (i > 0) out += ',';
    switch (entry.DataType) {
      case 1:
        std::snprintf(buf, sizeof buf, "%u", unsigned{b[0]});
        break;
      case 3:
        std::snprintf(buf, sizeof buf, "%u", unsigned{u16(b)});
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(u32(b)));
        break;
      case 5:
        std::snprintf(buf, sizeof buf, "%lu/%lu", static_cast<unsigned long>(u32(b)),
                      static_cast<unsigned long>(u32(b + 4)));
        break;
      case 6:
        std::snprintf(buf, sizeof buf, "%d", int{static_cast<std::int8_t>(b[0])});
        break;
      case 7:
        std::snprintf(buf, sizeof buf, "%02X", unsigned{b[0]});
        break;
      case 8:
        std::snprintf(buf, sizeof buf, "%d", int{static_cast<std::int16_t>(u16(b))});
        break;
      case 9:
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<std::int32_t>(u32(b))));
        break;
      case 10:
        std::snprintf(buf, sizeof buf, "%ld/%ld",
                      static_cast<long>(static_cast<std::int32_t>(u32(b))),
                      static_cast<long>(static_cast<std::int32_t>(u32(b + 4))));
        break;
    }
    out += buf;
  }
  return out;
}

bool AnalyzeExif(const std::uint8_t* FmStream, std::size_t size, const ExifSettings& settings,
                 std::vector<std::string>& ExifStrings) {
  return Reader(FmStream, size, settings, ExifStrings).AnalyzeExif();
}

bool AnalyzeExifTiff(const std::uint8_t* tiff, std::size_t size, const ExifSettings& settings,
                     std::vector<std::string>& ExifStrings) {
  return Reader(tiff, size, settings, ExifStrings).AnalyzeTiff();
}

}  // namespace tapestra
