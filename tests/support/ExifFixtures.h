#pragma once

// Exif data made inside the tests: TIFF structures in either byte order, the JPEG segments
// that carry them, and a camera-like set of entries.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tapestra::test {

using ExifBytesVec = std::vector<std::uint8_t>;

enum FieldType : std::uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
};

struct Ifd;

// One IFD entry. Its value is `data` (bytes as stored, already in the file's byte order), or
// the IFD `child` for a pointer tag, or `blob` stored elsewhere with its offset as the value
// (a thumbnail), or a crafted value field `offset` that points wherever the test wants.
struct Field {
  Field(std::uint16_t tag_, std::uint16_t type_, std::uint32_t count_, ExifBytesVec data_ = {})
      : tag(tag_), type(type_), count(count_), data(std::move(data_)) {}
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  ExifBytesVec data;
  const Ifd* child = nullptr;
  ExifBytesVec blob;
  std::optional<std::uint32_t> offset;
};

struct Ifd {
  std::vector<Field> fields;
};

class TiffWriter {
 public:
  explicit TiffWriter(bool bigEndian) : be_(bigEndian) {}

  Field Ascii(std::uint16_t tag, std::string_view text) const {
    ExifBytesVec d(text.begin(), text.end());
    d.push_back(0);
    return Field{tag, kAscii, static_cast<std::uint32_t>(d.size()), d};
  }
  // Exactly these bytes, one value per byte.
  Field Bytes(std::uint16_t tag, std::uint16_t type, std::string_view bytes) const {
    return Field{tag, type, static_cast<std::uint32_t>(bytes.size()),
                 ExifBytesVec(bytes.begin(), bytes.end())};
  }
  Field Shorts(std::uint16_t tag, std::initializer_list<std::uint32_t> values,
               std::uint16_t type = kShort) const {
    Field f{tag, type, static_cast<std::uint32_t>(values.size())};
    for (auto v : values) Put(f.data, v, 2);
    return f;
  }
  Field Longs(std::uint16_t tag, std::initializer_list<std::uint32_t> values,
              std::uint16_t type = kLong) const {
    Field f{tag, type, static_cast<std::uint32_t>(values.size())};
    for (auto v : values) Put(f.data, v, 4);
    return f;
  }
  Field Rationals(std::uint16_t tag,
                  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values,
                  std::uint16_t type = kRational) const {
    Field f{tag, type, static_cast<std::uint32_t>(values.size())};
    for (auto [n, d] : values) {
      Put(f.data, n, 4);
      Put(f.data, d, 4);
    }
    return f;
  }
  Field Pointer(std::uint16_t tag, const Ifd& child) const {
    Field f{tag, kLong, 1};
    f.child = &child;
    return f;
  }
  Field Blob(std::uint16_t tag, ExifBytesVec blob) const {
    Field f{tag, kLong, 1};
    f.blob = std::move(blob);
    return f;
  }
  Field Crafted(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                std::uint32_t offset) const {
    Field f{tag, type, count};
    f.offset = offset;
    return f;
  }

  // The TIFF header, the 0th IFD at offset 8 with its values and sub-IFDs, then the 1st IFD.
  // `next` replaces the 0th IFD's next-IFD word (a crafted 1st IFD offset).
  ExifBytesVec Build(const Ifd& ifd0, const Ifd* ifd1 = nullptr,
                     std::optional<std::uint32_t> next = std::nullopt) const {
    ExifBytesVec out;
    out.push_back(be_ ? 'M' : 'I');
    out.push_back(be_ ? 'M' : 'I');
    Put(out, 42, 2);
    Put(out, 8, 4);
    std::size_t nextAt = 0;
    Emit(ifd0, out, &nextAt);
    std::uint32_t nextValue = next.value_or(0);
    if (ifd1 != nullptr && !next) nextValue = Emit(*ifd1, out, nullptr);
    Patch(out, nextAt, nextValue);
    return out;
  }

  void Put(ExifBytesVec& out, std::uint32_t v, int bytes) const {
    for (int i = 0; i < bytes; ++i) {
      const int shift = be_ ? 8 * (bytes - 1 - i) : 8 * i;
      out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  }

 private:
  void Patch(ExifBytesVec& out, std::size_t at, std::uint32_t v) const {
    ExifBytesVec b;
    Put(b, v, 4);
    std::memcpy(out.data() + at, b.data(), 4);
  }

  // Writes the IFD at the end of out, then its values, then its sub-IFDs; gives its offset.
  std::uint32_t Emit(const Ifd& ifd, ExifBytesVec& out, std::size_t* nextAt) const {
    const auto start = static_cast<std::uint32_t>(out.size());
    Put(out, static_cast<std::uint32_t>(ifd.fields.size()), 2);
    const std::size_t entries = out.size();
    out.resize(out.size() + 12 * ifd.fields.size());
    if (nextAt != nullptr) *nextAt = out.size();
    Put(out, 0, 4);
    for (std::size_t i = 0; i < ifd.fields.size(); ++i) {
      const Field& f = ifd.fields[i];
      ExifBytesVec e;
      Put(e, f.tag, 2);
      Put(e, f.type, 2);
      Put(e, f.count, 4);
      std::memcpy(out.data() + entries + 12 * i, e.data(), 8);
      std::uint8_t* value = out.data() + entries + 12 * i + 8;
      if (f.offset) {
        Patch(out, entries + 12 * i + 8, *f.offset);
      } else if (f.child == nullptr && f.blob.empty() && f.data.size() <= 4) {
        std::memcpy(value, f.data.data(), f.data.size());
      } else if (f.child == nullptr) {
        const ExifBytesVec& bytes = f.blob.empty() ? f.data : f.blob;
        if (out.size() % 2) out.push_back(0);
        Patch(out, entries + 12 * i + 8, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
      }
    }
    for (std::size_t i = 0; i < ifd.fields.size(); ++i) {
      const Field& f = ifd.fields[i];
      if (f.child == nullptr || f.offset) continue;
      if (out.size() % 2) out.push_back(0);
      const std::uint32_t at = Emit(*f.child, out, nullptr);
      Patch(out, entries + 12 * i + 8, at);
    }
    return start;
  }

  bool be_;
};

inline ExifBytesVec Cat(std::initializer_list<ExifBytesVec> parts) {
  ExifBytesVec out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline ExifBytesVec Str(std::string_view s) {
  return ExifBytesVec(s.begin(), s.end());
}

// A marker segment: marker, big-endian length (counting itself), payload.
inline ExifBytesVec Segment(std::uint16_t marker, const ExifBytesVec& payload) {
  const std::size_t length = payload.size() + 2;
  ExifBytesVec out = {static_cast<std::uint8_t>(marker >> 8), static_cast<std::uint8_t>(marker),
                      static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

inline ExifBytesVec ExifSegment(const ExifBytesVec& tiff) {
  return Segment(0xFFE1, Cat({Str(std::string_view("Exif\0\0", 6)), tiff}));
}

// Segments inserted right behind the start-of-image marker of a whole JPEG file.
inline ExifBytesVec InsertAfterSoi(const ExifBytesVec& jpeg, const ExifBytesVec& segments) {
  ExifBytesVec out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// What a camera writes: the main IFD with make, model and orientation, an Exif IFD with the
// exposure, a maker note and an Interoperability IFD, a GPS IFD, and a 1st IFD pointing at the
// thumbnail's JPEG bytes.
struct CameraExif {
  explicit CameraExif(bool bigEndian, ExifBytesVec thumbnail = {}, std::uint16_t orientation = 1)
      : w(bigEndian) {
    // A thumbnail without bytes reads as offset 0, so that the dump does not depend on layout.
    interop.fields = {w.Ascii(0x0001, "R98"), w.Bytes(0x0002, kUndefined, "0100")};
    ExifBytesVec maker(4096);
    for (std::size_t i = 0; i < maker.size(); ++i) maker[i] = static_cast<std::uint8_t>(i * 7);
    exif.fields = {
        w.Rationals(0x829A, {{1, 125}}),
        w.Rationals(0x829D, {{28, 10}}),
        w.Shorts(0x8822, {2}),
        w.Shorts(0x8827, {200}),
        w.Bytes(0x9000, kUndefined, "0230"),
        w.Ascii(0x9003, "2024:05:01 10:20:30"),
        w.Ascii(0x9004, "2024:05:01 10:20:30"),
        w.Bytes(0x9101, kUndefined, std::string_view("\1\2\3\0", 4)),
        w.Rationals(0x9201, {{6965784, 1000000}}, kSRational),
        w.Rationals(0x9202, {{2970854, 1000000}}),
        w.Rationals(0x9203, {{5, 2}}, kSRational),
        w.Rationals(0x9204, {{0, 3}}, kSRational),
        w.Rationals(0x9205, {{3, 1}}),
        w.Shorts(0x9207, {5}),
        w.Shorts(0x9208, {0}),
        w.Shorts(0x9209, {16}),
        w.Rationals(0x920A, {{50, 1}}),
        Field{0x927C, kUndefined, static_cast<std::uint32_t>(maker.size()), maker},
        w.Bytes(0x9286, kUndefined, std::string_view("ASCII\0\0\0Holiday", 15)),
        w.Bytes(0xA000, kUndefined, "0100"),
        w.Shorts(0xA001, {1}),
        w.Longs(0xA002, {6000}),
        w.Longs(0xA003, {4000}),
        w.Pointer(0xA005, interop),
        w.Bytes(0xA300, kUndefined, "\3"),
        w.Bytes(0xA301, kUndefined, "\1"),
        w.Shorts(0xA402, {0}),
        w.Shorts(0xA403, {0}),
        w.Rationals(0xA404, {{0, 100}}),
        w.Shorts(0xA405, {75}),
        w.Shorts(0xA406, {0}),
        w.Rationals(0xA432, {{240, 10}, {700, 10}, {28, 10}, {28, 10}}),
        w.Ascii(0xA434, "Zoom 24-70mm F2.8"),
    };
    gps.fields = {
        w.Bytes(0x0000, kByte, std::string_view("\2\2\0\0", 4)),
        w.Ascii(0x0001, "N"),
        w.Rationals(0x0002, {{35, 1}, {40, 1}, {1234, 100}}),
        w.Ascii(0x0003, "E"),
        w.Rationals(0x0004, {{139, 1}, {45, 1}, {3000, 100}}),
        w.Bytes(0x0005, kByte, std::string_view("\0", 1)),
        w.Rationals(0x0006, {{405, 10}}),
        w.Rationals(0x0007, {{1, 1}, {20, 1}, {30, 1}}),
        w.Ascii(0x001D, "2024:05:01"),
    };
    ifd0.fields = {
        w.Ascii(0x010F, "Maker"),        w.Ascii(0x0110, "Model X100"),
        w.Shorts(0x0112, {orientation}), w.Rationals(0x011A, {{72, 1}}),
        w.Rationals(0x011B, {{72, 1}}),  w.Shorts(0x0128, {2}),
        w.Ascii(0x0131, "Firmware 1.0"), w.Ascii(0x0132, "2024:05:01 10:20:30"),
        w.Shorts(0x0213, {2}),           w.Pointer(0x8769, exif),
        w.Pointer(0x8825, gps),
    };
    ifd1.fields = {
        w.Shorts(0x0103, {6}),
        w.Rationals(0x011A, {{72, 1}}),
        w.Rationals(0x011B, {{72, 1}}),
        w.Shorts(0x0128, {2}),
        thumbnail.empty() ? w.Longs(0x0201, {0}) : w.Blob(0x0201, thumbnail),
        w.Longs(0x0202, {static_cast<std::uint32_t>(thumbnail.size())}),
    };
  }
  CameraExif(const CameraExif&) = delete;
  CameraExif& operator=(const CameraExif&) = delete;
  ExifBytesVec tiff() const { return w.Build(ifd0, &ifd1); }

  TiffWriter w;
  Ifd ifd0, exif, gps, interop, ifd1;
};

}  // namespace tapestra::test
