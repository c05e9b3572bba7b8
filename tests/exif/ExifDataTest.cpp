// The structure reader on files built here: the marker trace, the dump of a camera's Exif data
// in both byte orders, and damaged or hostile structures.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "exif/ExifData.h"
#include "support/ExifFixtures.h"

namespace tapestra {
namespace {

using namespace std::string_literals;
using test::Cat;
using test::ExifBytesVec;
using test::Field;
using test::Ifd;
using test::Segment;
using test::Str;
using test::TiffWriter;
using Lines = std::vector<std::string>;

const std::string kDashes = "\r\n--------------------";

struct Result {
  bool jpeg = false;
  Lines items;
};

// Runs on an exact-size copy, so that AddressSanitizer sees a read one byte too far.
Result Analyze(const ExifBytesVec& file, const ExifSettings& settings = {}) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[file.size() + (file.empty() ? 1 : 0)]);
  std::copy(file.begin(), file.end(), copy.get());
  Result r;
  r.jpeg = AnalyzeExif(copy.get(), file.size(), settings, r.items);
  return r;
}

std::string Adrs(std::size_t at, const std::string& tag) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "ADRS=$%06zX TAG=$", at);
  return buf + tag;
}

// SOI, the segments, a start-of-scan segment, scan bytes and EOI.
const ExifBytesVec kSos = Segment(0xFFDA, {1, 1, 0, 0, 0x3F, 0});
const ExifBytesVec kScan = {0x12, 0x34, 0xFF, 0x00, 0x56};

ExifBytesVec Jpeg(std::initializer_list<ExifBytesVec> segments) {
  ExifBytesVec out = {0xFF, 0xD8};
  for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
  return Cat({out, kSos, kScan, {0xFF, 0xD9}});
}

// The trace of Jpeg(segments) whose segments carry the given marker names, in order.
Lines Trace(const std::vector<std::pair<ExifBytesVec, std::string>>& segments) {
  Lines out = {kDashes};
  std::size_t at = 2;
  for (const auto& [bytes, tag] : segments) {
    out.push_back(Adrs(at, tag));
    at += bytes.size();
  }
  out.push_back(Adrs(at, "FFDA SOS"));
  out.push_back(Adrs(at + kSos.size() + kScan.size(), "FFD9 EOI"));
  return out;
}

// The byte-order line stands right behind the line of the Exif segment (segment number i).
Lines WithByteOrder(Lines trace, std::size_t i, bool bigEndian) {
  trace.insert(trace.begin() + 2 + static_cast<std::ptrdiff_t>(i),
               bigEndian ? "  Byte Order=$4D4D (ビッグエンディアン)"
                         : "  Byte Order=$4949 (リトルエンディアン)");
  return trace;
}

Lines Joined(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- Other kinds of file -------------------------------------------------------------------

TEST(ExifReader, OtherFilesGetOneDiagnosisLine) {
  const std::pair<ExifBytesVec, const char*> cases[] = {
      {{0x89, 'P', 'N', 'G', '\r', '\n'}, "  *** Must be PNG file. Marker=$8950"},
      {Str("GIF89a"), "  *** Must be GIF file. Marker=$4749"},
      {Str("BM\x36\0\0\0"s), "  *** Must be BMP file. Marker=$424D"},
      {Str("MM\0*"s), "  *** Must be TIFF file. Marker=$4D4D"},
      {Str("II*\0"s), "  *** Must be TIFF file. Marker=$4949"},
      {Str("MZ\x90\0"s), "  *** Executable file? Marker=$4D5A"},
      {Str("RIFF"), "  *** Not Jpeg file. Marker=$5249"},
      {{0xFF, 0xD9}, "  *** Not Jpeg file. Marker=$FFD9"},
      {{0xFF}, "  *** Not Jpeg file. Marker=$FF00"},
      {{}, "  *** Not Jpeg file. Marker=$0000"},
  };
  for (const auto& [file, line] : cases) {
    const Result r = Analyze(file);
    EXPECT_FALSE(r.jpeg) << line;
    EXPECT_EQ(r.items, Lines{line});
  }
}

// ---- The marker walk -----------------------------------------------------------------------

TEST(ExifReader, TraceNamesEachMarkerAtItsAddress) {
  const std::vector<std::pair<ExifBytesVec, std::string>> segments = {
      {Segment(0xFFE0, Str("JFIF\0\1\1\0\0\1\0\1\0\0"s)), "FFE0 APP0 JFIF"},
      {Segment(0xFFE2, Str("ICC_PROFILE")), "FFE2 APP2"},
      {Segment(0xFFEC, Str("Ducky")), "FFEC Ducky"},
      {Segment(0xFFED, Str("Photoshop 3.0")), "FFED Photo"},
      {Segment(0xFFEE, Str("Adobe")), "FFEE Adobe"},
      {Segment(0xFFDB, ExifBytesVec(65)), "FFDB DQT"},
      {Segment(0xFFDD, {0, 4}), "FFDD DRI"},
      {Segment(0xFFC0, ExifBytesVec(15)), "FFC0 SOF"},
      {Segment(0xFFC2, ExifBytesVec(15)), "FFC2"},  // other frame kinds are not named
      {Segment(0xFFC4, ExifBytesVec(28)), "FFC4 DHT"},
      {Segment(0xFFEF, Str("x")), "FFEF"},
  };
  ExifBytesVec file = {0xFF, 0xD8};
  for (const auto& s : segments) file = Cat({file, s.first});
  file = Cat({file, kSos, kScan, {0xFF, 0xD9}});
  const Result r = Analyze(file);
  EXPECT_TRUE(r.jpeg);
  EXPECT_EQ(r.items, Trace(segments));
}

TEST(ExifReader, FillBytesGiveNoLineAndAWordWithoutFFEndsTheWalk) {
  const ExifBytesVec dqt = Segment(0xFFDB, ExifBytesVec(4));
  const ExifBytesVec file = Cat({{0xFF, 0xD8, 0xFF, 0xFF}, dqt, {0x00, 0x11}, kSos, kScan});
  EXPECT_EQ(Analyze(file).items, (Lines{kDashes, Adrs(4, "FFDB DQT")}));
}

TEST(ExifReader, EndOfImageAddress) {
  const std::size_t sos = 2;  // the SOS marker comes right behind SOI here
  const std::size_t scan = sos + kSos.size();
  struct Case {
    const char* name;
    ExifBytesVec tail;  // scan bytes and end of file
    std::size_t eoi;
  };
  const Case cases[] = {
      // The last two bytes win over an earlier pair.
      {"LastTwoBytes", {0x11, 0xFF, 0xD9, 0x22, 0xFF, 0xD9}, scan + 4},
      {"FirstPairBehindTheMarker", {0x11, 0xFF, 0xD9, 0x22, 0x33, 0x44}, scan + 1},
      // 0xFF 0xFF consumes both, so the D9 behind is not seen.
      {"PairsAreReadTwoByTwo", {0xFF, 0xFF, 0xD9, 0x00, 0x00}, sos + 2},
      {"NoneFound", {0x11, 0x22, 0x33}, sos + 2},
  };
  for (const Case& c : cases) {
    const ExifBytesVec file = Cat({{0xFF, 0xD8}, kSos, c.tail});
    EXPECT_EQ(Analyze(file).items, (Lines{kDashes, Adrs(sos, "FFDA SOS"), Adrs(c.eoi, "FFD9 EOI")}))
        << c.name;
  }
}

TEST(ExifReader, SegmentLengthsWrapInSixteenBits) {
  // Length 0 skips 65534 bytes, past the end of this file: the walk ends there.
  const ExifBytesVec file = Cat({{0xFF, 0xD8}, {0xFF, 0xDB, 0, 0}, ExifBytesVec(100), kSos});
  EXPECT_EQ(Analyze(file).items, (Lines{kDashes, Adrs(2, "FFDB DQT")}));
  // Length 2 skips nothing but itself.
  const ExifBytesVec dqt = {0xFF, 0xDB, 0, 2};
  EXPECT_EQ(Analyze(Jpeg({dqt})).items, Trace({{dqt, "FFDB DQT"}}));
}

// ---- Comments and APP1 segments ------------------------------------------------------------

TEST(ExifReader, CommentsBehindTheExifSegmentStay) {
  TiffWriter w(false);
  const Ifd ifd0{{w.Ascii(0x010F, "Maker")}};
  const ExifBytesVec app1 = test::ExifSegment(w.Build(ifd0));
  const ExifBytesVec before = Segment(0xFFFE, Str("lost"));
  const ExifBytesVec after = Segment(0xFFFE, Str("  Nice\tday \x01\r\n"));
  const Result r = Analyze(Jpeg({before, app1, after}));
  EXPECT_EQ(
      r.items,
      Joined({{"<< 0th IFD >>", "画像入力機器のメーカ名=Maker\0"s, "\r\n", "<< Comment >>",
               "Nice\tday"},
              WithByteOrder(Trace({{before, "FFFE COM"}, {app1, "FFE1 APP1"}, {after, "FFFE COM"}}),
                            1, false)}));
}

// A comment names no character set: UTF-8 when it is valid UTF-8, else Shift_JIS.
TEST(ExifReader, CommentsAreUtf8OrShiftJis) {
  const std::pair<std::string, std::string> cases[] = {
      {"Summer sea", "Summer sea"},
      {"夏の海", "夏の海"},
      {"\x89\xc4\x82\xcc\x8a\x43", "夏の海"},  // Shift_JIS
      {"\xb1\xbb", "ｱｻ"},                      // Shift_JIS half-width katakana
  };
  for (const auto& [bytes, text] : cases) {
    const ExifBytesVec com = Segment(0xFFFE, Str(bytes));
    EXPECT_EQ(Analyze(Jpeg({com})).items[2], text) << text;
  }
}

TEST(ExifReader, OnlyTheFirstApp1SegmentIsRead) {
  TiffWriter w(true);
  const Ifd ifd0{{w.Ascii(0x010F, "Maker")}};
  const ExifBytesVec exif = test::ExifSegment(w.Build(ifd0));
  const ExifBytesVec xmp = Segment(0xFFE1, Str("http://ns.adobe.com/xap/1.0/\0<x/>"s));

  // An XMP segment first: the Exif segment behind it is skipped.
  Result r = Analyze(Jpeg({xmp, exif}));
  EXPECT_EQ(r.items, Trace({{xmp, "FFE1 APP1"}, {exif, "FFE1 APP1"}}));

  r = Analyze(Jpeg({exif, xmp}));
  EXPECT_EQ(r.items,
            Joined({{"<< 0th IFD >>", "画像入力機器のメーカ名=Maker\0"s},
                    WithByteOrder(Trace({{exif, "FFE1 APP1"}, {xmp, "FFE1 APP1"}}), 0, true)}));
}

// ---- A camera's Exif data ------------------------------------------------------------------

const Lines kCameraDump = {
    "<< 0th IFD >>",
    "画像入力機器のメーカ名=Maker\0"s,
    "画像入力機器のモデル名=Model X100\0"s,
    "画像方向=Top Left",
    "画像の幅の解像度=72/1",
    "画像の高さの解像度=72/1",
    "画像の幅と高さの解像度の単位=インチ",
    "ソフトウェア=Firmware 1.0\0"s,
    "ファイル変更日時=2024:05:01 10:20:30\0"s,
    "画素構成=一致",
    "\r\n",
    "<< Exif IFD >>",
    "露出時間=1/125秒",
    "Fナンバー=2.8",
    "露出プログラム=ノーマルプログラム",
    "ISOスピードレート=200",
    "Exifバージョン=0230",
    "原画像データの生成日時=2024:05:01 10:20:30\0"s,
    "ディジタルデータの作成日時=2024:05:01 10:20:30\0"s,
    "各コンポーネントの意味=YCbCr",
    "シャッタースピード=1/125秒",
    "絞り値=2.8",
    "輝度値=2.5BV",
    "露光補正値=0EV",
    "レンズ最小F値=2.8",
    "測光方式=分割測光(Pattern)",
    "光源=不明",
    "フラッシュ=\r\n\tストロボ発光せず\r\n\tストロボのリターン検出機能なし\r\n\t強制非発光モード"
    "\r\n\tストロボ機能有り\r\n\t赤目軽減無しまたは不明",
    "レンズ焦点距離=50mm",
    "ユーザーコメント=Holiday",
    "対応フラッシュピックスバージョン=0100",
    "色空間情報=sRGB",
    "実効画像幅=6000",
    "実効画像高さ=4000",
    "ファイルソース=デジタルスチルカメラ",
    "シーンタイプ=直接撮影された画像",
    "露出モード=自動露出",
    "ホワイトバランス=ホワイトバランス自動",
    "ディジタルズーム比=未使用",
    "35mm換算焦点距離=75mm",
    "シーンキャプチャータイプ=標準",
    "レンズの仕様情報=\r\n\t最小焦点距離:24mm\r\n\t最大焦点距離:70mm"
    "\r\n\t最小焦点距離における最小F値:2.8\r\n\t最大焦点距離における最小F値:2.8",
    "レンズのモデル名=Zoom 24-70mm F2.8\0"s,
    "\r\n",
    "<< GPS IFD >>",
    "GPSタグのバージョン=2.2.0.0",
    "北緯（N）or南緯（S）=北緯",
    "緯度（数値）=35度40分12.34秒",
    "東経（E）or西経（W）=東経",
    "経度（数値）=139度45分30秒",
    "高度の基準=海抜基準",
    "高度（数値）=40.5m",
    "GPS時間（原子時計の時間）=1時20分30秒",
    "GPS日付=2024:05:01",
    "\r\n",
    "<< Interoperability IFD >>",
    "互換性識別子=R98",
    "互換性バージョン=0.1.0.0",
    "\r\n",
    "<< 1st IFD >>",
    "圧縮の種類=JPEG圧縮",
    "画像の幅の解像度=72/1",
    "画像の高さの解像度=72/1",
    "画像の幅と高さの解像度の単位=インチ",
    "JPEGのSOIへのオフセット=0",
    "JPEGデータのバイト数=0",
};

class CameraFile : public testing::TestWithParam<bool> {};

TEST_P(CameraFile, SectionsCommentAndTraceInEitherByteOrder) {
  const bool bigEndian = GetParam();
  const test::CameraExif camera(bigEndian);
  const ExifBytesVec app0 = Segment(0xFFE0, Str("JFIF\0\1\1\0\0\1\0\1\0\0"s));
  const ExifBytesVec app1 = test::ExifSegment(camera.tiff());
  const ExifBytesVec com = Segment(0xFFFE, Str("  Summer  "));
  const ExifBytesVec dqt = Segment(0xFFDB, ExifBytesVec(65));
  const Result r = Analyze(Jpeg({app0, app1, com, dqt}));
  EXPECT_TRUE(r.jpeg);
  const Lines trace = WithByteOrder(
      Trace({{app0, "FFE0 APP0 JFIF"}, {app1, "FFE1 APP1"}, {com, "FFFE COM"}, {dqt, "FFDB DQT"}}),
      1, bigEndian);
  EXPECT_EQ(r.items, Joined({kCameraDump, {"\r\n", "<< Comment >>", "Summer"}, trace}));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CameraFile, testing::Bool(),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// Value bytes: 4 or fewer come from the value field in file order, more from the offset; every
// field type decodes with the file's byte order.
class ValueTexts : public testing::TestWithParam<bool> {};

TEST_P(ValueTexts, EveryTypeInEitherByteOrder) {
  TiffWriter w(GetParam());
  const Ifd exif{{w.Shorts(0x9214, {1, 2, 300, 65535})}};
  const Ifd ifd0{{
      w.Ascii(0x010F, "ABC"),   // 4 bytes: in the value field
      w.Ascii(0x0110, "ABCD"),  // 5 bytes: at the offset
      w.Shorts(0x0102, {8, 16}),
      w.Bytes(0x0103, test::kSByte, "\xFF\x01"),
      w.Shorts(0x0106, {0xFFFD}, test::kSShort),
      w.Longs(0x0115, {0xFFFFFFFB}, test::kSLong),
      w.Longs(0x0116, {4000000000u}),
      w.Bytes(0x0111, test::kUndefined, "\x0A\xFF"),
      w.Rationals(0x011A, {{0xFFFFFFFF, 3}}, test::kSRational),
      w.Rationals(0x011B, {{0xFFFFFFFF, 3}}),
      w.Longs(0x013E, {0x3F800000}, test::kFloat),
      w.Rationals(0x013F, {{0, 0x3FF00000}}, test::kDouble),
      Field{0x0131, 13, 2, {1, 2}},  // an unknown type has no values
      w.Pointer(0x8769, exif),
  }};
  const Result r = Analyze(Jpeg({test::ExifSegment(w.Build(ifd0))}));
  const Lines expected = {"<< 0th IFD >>",
                          "画像入力機器のメーカ名=ABC\0"s,
                          "画像入力機器のモデル名=ABCD\0"s,
                          "画素のビットの深さ=8,16",
                          "圧縮の種類=??? -1,1",
                          "画素構成=??? -3",
                          "コンポーネント数=-5",
                          "１ストリップあたりの行の数=4000000000",
                          "画像データのロケーション=0A,FF",
                          "画像の幅の解像度=-1/3",
                          "画像の高さの解像度=4294967295/3",
                          "参照白色点の色度座標値=",
                          "原色の色度座標値=",
                          "ソフトウェア=",
                          "\r\n",
                          "<< Exif IFD >>",
                          "サブジェクト領域=1,2,300,65535"};
  ASSERT_GE(r.items.size(), expected.size());
  EXPECT_EQ(Lines(r.items.begin(), r.items.begin() + expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ValueTexts, testing::Bool(),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// ---- Faults the reader survives ------------------------------------------------------------

// The IFD lines of a file that ends with its Exif segment, so that the TIFF data's last byte is
// the file's last byte.
Lines Dump(const ExifBytesVec& tiff) {
  Lines items = Analyze(Cat({{0xFF, 0xD8}, test::ExifSegment(tiff)})).items;
  const auto trace = std::find(items.begin(), items.end(), kDashes);
  return Lines(items.begin(), trace);
}

TEST(ExifReader, FormatterFailuresShowThePlainValue) {
  TiffWriter w(false);
  const Ifd exif{{w.Rationals(0x829A, {{0, 10000}}), w.Ascii(0x9000, "0220"),
                  w.Rationals(0x9201, {{0xFFFFFFFB, 1}}, test::kSRational),
                  w.Rationals(0x920A, {{0, 0x40490000}}, test::kDouble),
                  w.Rationals(0x829D, {{28, 10}})}};
  const Ifd ifd0{{w.Pointer(0x8769, exif)}};
  EXPECT_EQ(Dump(w.Build(ifd0)),
            (Lines{"\r\n", "<< Exif IFD >>", "露出時間=0/10000", "Exifバージョン=0220\0"s,
                   "シャッタースピード=-5/1", "レンズ焦点距離=", "Fナンバー=2.8"}));
}

// RATIONAL parts are unsigned: a camera's denominator above 2^31 is still a number.
TEST(ExifReader, RationalPartsAboveTheSignedRange) {
  TiffWriter w(true);
  const Ifd exif{{w.Rationals(0x829A, {{167772160, 3791912960}})}};
  const Ifd ifd0{{w.Pointer(0x8769, exif)}};
  EXPECT_EQ(Dump(w.Build(ifd0)), (Lines{"\r\n", "<< Exif IFD >>", "露出時間=1/22.6015625秒"}));
}

TEST(ExifReader, IgnoredAndUnknownTagsGiveNoLine) {
  TiffWriter w(false);
  const Ifd exif{{w.Bytes(0x927C, test::kUndefined, "maker note"), w.Shorts(0xC612, {1}),
                  w.Shorts(0x9207, {2})}};
  const Ifd ifd0{{w.Bytes(0x8773, test::kUndefined, "icc"), w.Shorts(0x00FE, {0}),
                  w.Pointer(0x8769, exif), w.Shorts(0x0112, {1})}};
  EXPECT_EQ(Dump(w.Build(ifd0)),
            (Lines{"<< 0th IFD >>", "画像方向=Top Left", "\r\n", "<< Exif IFD >>",
                   "測光方式=中央重点(CenterWeightedAverage)"}));
}

TEST(ExifReader, PointersAreFollowedWhereverTheyStand) {
  TiffWriter w(false);
  const Ifd exif{{w.Shorts(0x8827, {100})}};
  // In the 1st IFD: the lines still land in the Exif section.
  const Ifd ifd0{{w.Shorts(0x0112, {3})}};
  const Ifd ifd1{{w.Shorts(0x0103, {6}), w.Pointer(0x8769, exif)}};
  EXPECT_EQ(Dump(w.Build(ifd0, &ifd1)),
            (Lines{"<< 0th IFD >>", "画像方向=Bottom Right", "\r\n", "<< Exif IFD >>",
                   "ISOスピードレート=100", "\r\n", "<< 1st IFD >>", "圧縮の種類=JPEG圧縮"}));

  const ExifBytesVec tiff = w.Build(Ifd{{w.Shorts(0x0112, {3}), w.Pointer(0x8769, exif)}});
  ExifBytesVec asShort = tiff;
  asShort[8 + 2 + 12 + 2] = test::kShort;  // the pointer entry's type; its offset fits 16 bits
  EXPECT_EQ(Dump(asShort), Dump(tiff));
}

// Each case: a TIFF structure that loops, nests too deep, lies or ends early, and the IFD lines
// expected of it.
struct HostileCase {
  const char* name;
  ExifBytesVec (*tiff)();
  Lines expected;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileStructures : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileStructures, EndCleanly) {
  EXPECT_EQ(Dump(GetParam().tiff()), GetParam().expected);
}

ExifBytesVec InteropBackToZeroth() {
  // As written by a real camera: the Interoperability pointer leads to the 0th IFD.
  TiffWriter w(true);
  const Ifd exif{{w.Shorts(0x8827, {100}), w.Crafted(0xA005, test::kLong, 1, 8)}};
  const Ifd ifd0{{w.Shorts(0x0112, {1}), w.Pointer(0x8769, exif)}};
  return w.Build(ifd0);
}

ExifBytesVec ExifPointsToItself() {
  TiffWriter w(false);
  // The Exif IFD follows the 0th IFD (2 + 2 × 12 + 4 bytes from offset 8).
  const Ifd exif{{w.Shorts(0x8827, {100}), w.Crafted(0x8769, test::kLong, 1, 38),
                  w.Crafted(0x8825, test::kLong, 1, 38)}};
  const Ifd ifd0{{w.Shorts(0x0112, {1}), w.Pointer(0x8769, exif)}};
  return w.Build(ifd0);
}

ExifBytesVec FirstIfdIsTheZeroth() {
  TiffWriter w(false);
  return w.Build(Ifd{{w.Shorts(0x0112, {1})}}, nullptr, 8);
}

ExifBytesVec DeepChain() {
  // Twelve IFDs, each with one line and a pointer to the next.
  TiffWriter w(false);
  static Ifd chain[12];
  for (int i = 11; i >= 0; --i) {
    chain[i].fields = {w.Longs(0x8827, {static_cast<std::uint32_t>(i + 1)})};
    if (i < 11) chain[i].fields.push_back(w.Pointer(0x8769, chain[i + 1]));
  }
  return w.Build(Ifd{{w.Shorts(0x0112, {1}), w.Pointer(0x8769, chain[0])}});
}

ExifBytesVec CountBeyondTheFile() {
  TiffWriter w(false);
  ExifBytesVec tiff = w.Build(Ifd{{w.Shorts(0x0112, {1}), w.Shorts(0x0112, {2})}});
  tiff[8] = 0xFF;  // 255 entries claimed, 2 present, then the next-IFD word and the end
  tiff[9] = 0;
  return tiff;
}

void PutLE32(ExifBytesVec& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> 8 * i);
}

ExifBytesVec HugeCounts() {
  TiffWriter w(false);
  // 0x20000000 rationals are 4 GiB, 0 when computed in 32 bits; only the two whole rationals
  // left in the file are values. The text's count is beyond anything, and so is an offset.
  ExifBytesVec tiff = w.Build(Ifd{{w.Crafted(0x011A, test::kRational, 0x20000000, 0),
                                   w.Crafted(0x010F, test::kAscii, 0xFFFFFFFF, 0),
                                   w.Crafted(0x0110, test::kAscii, 64, 0xFFFFFFF0)}});
  const ExifBytesVec tail = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, '\t'};
  const auto at = static_cast<std::uint32_t>(tiff.size());
  PutLE32(tiff, 8 + 2 + 8, at);
  PutLE32(tiff, 8 + 2 + 12 + 8, at + 16);
  return Cat({tiff, tail});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileStructures,
    testing::Values(
        HostileCase{"InteropBackToZeroth",
                    InteropBackToZeroth,
                    {"<< 0th IFD >>", "画像方向=Top Left", "\r\n", "<< Exif IFD >>",
                     "ISOスピードレート=100"}},
        HostileCase{"ExifPointsToItself",
                    ExifPointsToItself,
                    {"<< 0th IFD >>", "画像方向=Top Left", "\r\n", "<< Exif IFD >>",
                     "ISOスピードレート=100"}},
        HostileCase{
            "FirstIfdIsTheZeroth", FirstIfdIsTheZeroth, {"<< 0th IFD >>", "画像方向=Top Left"}},
        HostileCase{
            "DeepChain",
            DeepChain,
            {"<< 0th IFD >>", "画像方向=Top Left", "\r\n", "<< Exif IFD >>", "ISOスピードレート=1",
             "ISOスピードレート=2", "ISOスピードレート=3", "ISOスピードレート=4",
             "ISOスピードレート=5", "ISOスピードレート=6", "ISOスピードレート=7"}},
        HostileCase{"CountBeyondTheFile",
                    CountBeyondTheFile,
                    {"<< 0th IFD >>", "画像方向=Top Left", "画像方向=Top Right"}},
        HostileCase{"HugeCounts",
                    HugeCounts,
                    {"<< 0th IFD >>", "画像の幅の解像度=1/2,3/4", "画像入力機器のメーカ名=\t",
                     "画像入力機器のモデル名="}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExifReader, TheWholeAnalysisIsBounded) {
  // Many entries, each pointing at the same 64 KiB text: without bounds 640 MiB of text.
  constexpr int kEntries = 20000;
  TiffWriter w(false);
  Ifd ifd0;
  for (int i = 0; i < kEntries; ++i) {
    ifd0.fields.push_back(w.Crafted(0x010E, test::kAscii, 65536, 0));
  }
  ExifBytesVec tiff = w.Build(ifd0);
  const auto at = static_cast<std::uint32_t>(tiff.size());
  for (int i = 0; i < kEntries; ++i) PutLE32(tiff, 8 + 2 + 12 * i + 8, at);
  tiff.resize(at + 65536, 'A');
  const Lines lines = Dump(tiff);
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size();
  EXPECT_LE(total, kMaxExifValueBytes + lines.size() * 64);
  EXPECT_LE(lines.size(), kMaxExifEntries + 1);
}

TEST(ExifReader, EveryCutOfACameraFileReadsSafely) {
  const test::CameraExif camera(false);
  const ExifBytesVec file = Jpeg({test::ExifSegment(camera.tiff()), Segment(0xFFFE, Str("c"))});
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Result r = Analyze(ExifBytesVec(file.begin(), file.begin() + n));
    EXPECT_EQ(r.jpeg, n >= 2) << n;
    if (n >= 2) {
      EXPECT_TRUE(Contains(r.items, kDashes)) << n;
    }
  }
}

}  // namespace
}  // namespace tapestra
