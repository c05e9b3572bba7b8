// The dictionary and the value formatter, rule by rule, on value texts and bytes as the reader
// hands them over.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "exif/ExifData.h"
#include "exif/ExifDetails.h"

namespace tapestra {
namespace {

using namespace std::string_literals;

ExifBytes BytesOf(const std::string& s) {
  return ExifBytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// ---- Dictionary ----------------------------------------------------------------------------

TEST(ExifDictionary, LabelSourcesAndUnknownTags) {
  struct Case {
    std::string (*lookUp)(std::uint16_t);
    std::uint16_t tag;
    const char* expected;
  };
  const Case cases[] = {
      {SetID, 0x9000, "ExifVersion(Exifバージョン)"},
      {SetID, 0x00FE, "NewSubfileType(NewSubfileType)"},
      {SetID, 0xC4A5, "PrintIM IFD(PrintIM IFD)"},
      {SetID, 0x8298, "Copyright(撮影著作権者/編集著作権者)"},
      {SetID, 0x9101, "ComponentsConfigurartion(各コンポーネントの意味)"},
      {SetID, 0x0202, "JpegInterchangeFormatLength(JPEGデータのバイト数)"},
      {SetID, 0xA20C, "SpatialFrequencyResponse(空間周波数応答)"},
      {SetID, 0x920C, "SpatialFrequencyResponse(SpatialFrequencyResponse)"},
      {SetID, 0xC612, "$C612"},
      {SetID, 0x0001, "$0001"},
      {SetGPSID, 0x00, "GPSVersionID(GPSタグのバージョン)"},
      {SetGPSID, 0x01, "GPSLatitudeRef(北緯（N）or南緯（S）)"},
      {SetGPSID, 0x05, "GPSAltitudeRef(高度の基準)"},
      {SetGPSID, 0x1F, "GPSHPositioningError(水平方向測位誤差)"},
      {SetGPSID, 0x20, "$20"},
      {SetGPSID, 0x0100, "$100"},
      {SetIntID, 0x0001, "InteroperabilityIndex(互換性識別子)"},
      {SetIntID, 0x1000, "RelatedImageFileFormat(RelatedImageFileFormat)"},
      {SetIntID, 0x1002, "RelatedImageLength(RelatedImageLength)"},
      {SetIntID, 0x0003, "$0003"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lookUp(c.tag), c.expected) << c.tag;
}

// ---- SetData -------------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  std::uint16_t tag;
  std::string text;
  std::optional<std::string> expected;  // nullopt: the rule cannot read the value
  std::string raw = {};
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class SetDataRules : public testing::TestWithParam<FormatCase> {};

TEST_P(SetDataRules, DisplayText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(SetData(c.tag, c.text, BytesOf(c.raw), ExifSettings{}, ByteOrder::Little), c.expected);
}

const char* const kFlash0 =
    "\r\n\tストロボ発光せず\r\n\tストロボのリターン検出機能なし\r\n\tモード不明"
    "\r\n\tストロボ機能有り\r\n\t赤目軽減無しまたは不明";
const char* const kFlash16 =
    "\r\n\tストロボ発光せず\r\n\tストロボのリターン検出機能なし\r\n\t強制非発光モード"
    "\r\n\tストロボ機能有り\r\n\t赤目軽減無しまたは不明";
const char* const kFlash25 =
    "\r\n\tストロボ発光\r\n\tストロボのリターン検出機能なし\r\n\t自動発光モード"
    "\r\n\tストロボ機能有り\r\n\t赤目軽減無しまたは不明";
const char* const kFlash0x7F =
    "\r\n\tストロボ発光\r\n\tストロボのリターン検出\r\n\t自動発光モード"
    "\r\n\tストロボ機能無し\r\n\t赤目軽減有り";
const char* const kFlashReturn1 =
    "\r\n\tストロボ発光せず\r\n\tストロボのリターン不明 $01\r\n\tモード不明"
    "\r\n\tストロボ機能有り\r\n\t赤目軽減無しまたは不明";

INSTANTIATE_TEST_SUITE_P(
    Enumerations, SetDataRules,
    testing::Values(FormatCase{"OrientationRightTop", 0x0112, "6", "Right Top"},
                    FormatCase{"OrientationUnknown", 0x0112, "9", "??? 9"},
                    FormatCase{"OrientationNotANumber", 0x0112, "6,1", std::nullopt},
                    FormatCase{"PhotometricNotANumber", 0x0106, "x", std::nullopt},
                    FormatCase{"PhotometricYCbCr", 0x0106, "6", "YCbCr"},
                    FormatCase{"ResolutionUnitNone", 0x0128, "1", ""},
                    FormatCase{"ResolutionUnitInch", 0x0128, "2", "インチ"},
                    FormatCase{"CompressionUnknown", 0x0103, "7", "??? 7"},
                    // Enumerations compare the whole text: no trimming of an ASCII value.
                    FormatCase{"CompressionWithNul", 0x0103, "6\0"s, "??? 6\0"s},
                    FormatCase{"SubSampling", 0x0212, "2,1", "YCbCr 4:2:2"},
                    FormatCase{"MeteringAverage", 0x9207, "1", "平均(Average)"},
                    FormatCase{"MeteringOther", 0x9207, "255", "その他の測光方式"},
                    FormatCase{"LightTungsten", 0x9208, "3", "タングステン(白熱灯)"},
                    FormatCase{"ExposureProgram", 0x8822, "3", "絞り優先"},
                    FormatCase{"SensitivityType", 0x8830, "2", "推奨露光指数(REI)"},
                    FormatCase{"ColorSpace", 0xA001, "65535", "Uncalibrated"},
                    FormatCase{"FileSourceCamera", 0xA300, "03", "デジタルスチルカメラ"},
                    FormatCase{"FileSourceDecimal", 0xA300, "3", "??? 3"},
                    FormatCase{"SceneType", 0xA301, "01", "直接撮影された画像"},
                    FormatCase{"SensingMethod", 0xA217, "2", "単板カラーセンサ"},
                    FormatCase{"GainControl", 0xA407, "4", "強い減感"},
                    FormatCase{"SubjectDistanceRange", 0xA40C, "3", "遠景"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Numbers, SetDataRules,
    testing::Values(
        FormatCase{"ExposureTime1_125", 0x829A, "1/125", "1/125秒"},
        FormatCase{"ExposureTime1_3", 0x829A, "1/3", "1/3秒"},
        FormatCase{"ExposureTime1_1", 0x829A, "1/1", "1/1秒"},
        FormatCase{"ExposureTime4_10", 0x829A, "4/10", "1/2.5秒"},
        FormatCase{"ExposureTime13_10", 0x829A, "13/10", "1秒"},
        FormatCase{"ExposureTime2_1", 0x829A, "2/1", "2秒"},
        FormatCase{"ExposureTime10_4", 0x829A, "10/4", "3秒"},
        FormatCase{"ExposureTimeZero", 0x829A, "0/10000", std::nullopt},
        FormatCase{"ExposureTimeZeroDenominator", 0x829A, "5/0", std::nullopt},
        FormatCase{"ExposureTimeUnsignedParts", 0x829A, "167772160/3791912960", "1/22.6015625秒"},
        FormatCase{"ExposureTimeBeyond32Bits", 0x829A, "1/5000000000", std::nullopt},
        FormatCase{"FNumber", 0x829D, "28/10", "2.8"},
        FormatCase{"FNumberZero", 0x829D, "0/0", "0"},
        FormatCase{"FNumberTwoValues", 0x829D, "28/10,1/1", std::nullopt},
        FormatCase{"FNumberAsDouble", 0x829D, "", std::nullopt},
        FormatCase{"BitsPerPixel", 0x9102, "4/1", "4/1Bit/Pixel"},
        FormatCase{"Shutter1_125", 0x9201, "697/100", "1/125秒"},
        FormatCase{"Shutter2s", 0x9201, "-1/1", "2秒"},
        FormatCase{"Shutter10s", 0x9201, "-332/100", "10秒"},
        // Slower than about 20 s the tenths round to 0: no reciprocal.
        FormatCase{"Shutter32s", 0x9201, "-5/1", std::nullopt},
        FormatCase{"ShutterOverflow", 0x9201, "100/1", std::nullopt},
        FormatCase{"Aperture", 0x9202, "5/1", "5.7"},
        FormatCase{"MaxAperture", 0x9205, "3/1", "2.8"},
        FormatCase{"ApertureHuge", 0x9202, "5000/1", "0"},
        FormatCase{"BrightnessUnknown", 0x9203, "-1/1", "不明"},
        FormatCase{"BrightnessUnknownUnsigned", 0x9203, "4294967295/1", "不明"},
        FormatCase{"Brightness", 0x9203, "5/2", "2.5BV"},
        FormatCase{"BrightnessNegative", 0x9203, "-7/2", "-3.5BV"},
        FormatCase{"BiasZero", 0x9204, "0/3", "0EV"},
        FormatCase{"BiasThird", 0x9204, "1/3", "1/3EV"},
        FormatCase{"BiasNegative", 0x9204, "-2/3", "-2/3EV"},
        FormatCase{"BiasLetters", 0x9204, "a/3", std::nullopt},
        FormatCase{"DistanceUnknown", 0x9206, "0/1", "不明"},
        FormatCase{"DistanceInfinity", 0x9206, "4294967295/1", "無限遠"},
        FormatCase{"Distance", 0x9206, "350/100", "3.5m"},
        FormatCase{"FocalLength", 0x920A, "50/1", "50mm"},
        FormatCase{"FocalLengthThird", 0x920A, "1/3", "0.333333333333333mm"},
        FormatCase{"TemperatureUnknown", 0x9400, "-1/1", "不明"},
        FormatCase{"Temperature", 0x9400, "-55/10", "-5.5℃"},
        FormatCase{"Humidity", 0x9401, "45/1", "45%"},
        FormatCase{"Pressure", 0x9402, "10132/10", "1013.2hPa"},
        FormatCase{"WaterDepth", 0x9403, "-3/2", "-1.5m"},
        FormatCase{"Acceleration", 0x9404, "4294967295/1", "不明"},
        FormatCase{"ElevationAngle", 0x9405, "-45/1", "-45°"},
        FormatCase{"FlashEnergy", 0xA20B, "100/1", "100BCPS"},
        FormatCase{"ZoomUnused", 0xA404, "0/100", "未使用"},
        FormatCase{"Zoom", 0xA404, "3/2", "1.5"},
        FormatCase{"FocalLength35Unknown", 0xA405, "0", "不明"},
        FormatCase{"FocalLength35", 0xA405, "50", "50mm"},
        FormatCase{"LensRange", 0xA432, "240/10,700/10,0/0,0/0",
                   "\r\n\t最小焦点距離:24mm\r\n\t最大焦点距離:70mm"
                   "\r\n\t最小焦点距離における最小F値:0\r\n\t最大焦点距離における最小F値:0"},
        FormatCase{"LensRangeTwo", 0xA432, "18/1,55/1",
                   "\r\n\t最小焦点距離:18mm\r\n\t最大焦点距離:55mm"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    CodesAndTexts, SetDataRules,
    testing::Values(FormatCase{"Flash0", 0x9209, "0", kFlash0},
                    FormatCase{"Flash16", 0x9209, "16", kFlash16},
                    FormatCase{"Flash25", 0x9209, "25", kFlash25},
                    FormatCase{"Flash0x7F", 0x9209, "127", kFlash0x7F},
                    FormatCase{"FlashLowByteOnly", 0x9209, "258", kFlashReturn1},
                    FormatCase{"FlashNotANumber", 0x9209, "", std::nullopt},
                    FormatCase{"ExifVersion", 0x9000, "30,32,33,30", "0230"},
                    FormatCase{"FlashPixVersion", 0xA000, "30,31,30,30", "0100"},
                    // Stored as ASCII, the version is no list of byte codes.
                    FormatCase{"ExifVersionAscii", 0x9000, "0220", std::nullopt},
                    FormatCase{"Components", 0x9101, "01,02,03,00", "YCbCr"},
                    FormatCase{"ComponentsRgb", 0x9101, "04,05,06,07", "RGB"},
                    FormatCase{"MakeKeepsNul", 0x010F, "Maker\0"s, "Maker\0"s},
                    FormatCase{"UserCommentAscii", 0x9286, "", "OK", "ASCII\0\0\0OK"s},
                    FormatCase{"UserCommentUndefinedIsShiftJis", 0x9286, "", "日本",
                               "\0\0\0\0\0\0\0\0\x93\xfa\x96\x7b"s},
                    FormatCase{"UserCommentShortIsTranscoded", 0x9286, "", "日本", "日本"},
                    FormatCase{"DescriptionDecoded", 0x010E, "", "写真\0"s, "写真\0"s},
                    FormatCase{"ArtistDecoded", 0x013B, "", "Taro\0"s, "Taro\0"s},
                    FormatCase{"CopyrightBoth", 0x8298, "", "Photo Taro/Edit Hana",
                               "Photo Taro\0Edit Hana\0"s},
                    FormatCase{"CopyrightEditorOnly", 0x8298, "", "Edit Hana", " \0Edit Hana\0"s},
                    FormatCase{"CopyrightPhotographerOnly", 0x8298, "", "Taro", "Taro\0"s},
                    FormatCase{"CopyrightNoNul", 0x8298, "", "Taro", "Taro"s},
                    // Without a terminating NUL the editor part still loses its last character.
                    FormatCase{"CopyrightEditorUnterminated", 0x8298, "", "Taro/花", "Taro\0花子"s},
                    FormatCase{"CopyrightEmpty", 0x8298, "", "", " \0 \0"s},
                    FormatCase{"DeviceSettings", 0xA40B, "", "亜", "\x1b$B0!\x1b(B"s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExifFormatter, FreeTextFollowsAmbiguous) {
  ExifSettings plain;
  plain.Ambiguous = false;
  const std::string utf8 = "写真\0"s;
  // One character per byte: the UTF-8 bytes come out as Latin-1 characters.
  const std::string latin1 = "\xC3\xA5\xC2\x86\xC2\x99\xC3\xA7\xC2\x9C\xC2\x9F\0"s;
  EXPECT_EQ(SetData(0x010E, latin1, BytesOf(utf8), plain, ByteOrder::Little), latin1);
  EXPECT_EQ(SetData(0x010E, latin1, BytesOf(utf8), ExifSettings{}, ByteOrder::Little), utf8);
  EXPECT_EQ(SetData(0x8298, "A\0B\0"s, BytesOf("X\0Y\0"s), plain, ByteOrder::Little), "A/B");
  // UserComment is always decoded from its bytes.
  EXPECT_EQ(SetData(0x9286, "", BytesOf("ASCII\0\0\0OK"s), plain, ByteOrder::Little), "OK");
}

// ---- GPS and Interoperability ----------------------------------------------------------------

class SetGpsDataRules : public testing::TestWithParam<FormatCase> {};

TEST_P(SetGpsDataRules, DisplayText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(SetGPSData(c.tag, c.text, BytesOf(c.raw), ExifSettings{}, ByteOrder::Little),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gps, SetGpsDataRules,
    testing::Values(FormatCase{"VersionId", 0x00, "2,2,0,0", "2.2.0.0"},
                    FormatCase{"LatitudeRefNorth", 0x01, "N\0"s, "北緯"},
                    FormatCase{"LatitudeRefUnknown", 0x01, "X\0"s, "??? X"},
                    FormatCase{"LongitudeRefWest", 0x03, "W\0"s, "西経"},
                    FormatCase{"DestLatitudeRef", 0x13, "S\0"s, "南緯"},
                    FormatCase{"AltitudeRefBelow", 0x05, "1", "海抜基準(負値)"},
                    FormatCase{"Status", 0x09, "V\0"s, "未測位(中断中)"},
                    FormatCase{"MeasureMode", 0x0A, "3\0"s, "３次元測位中"},
                    FormatCase{"SpeedRef", 0x0C, "K\0"s, "キロメータ／時"},
                    FormatCase{"TrackRef", 0x0E, "M\0"s, "磁気方位"},
                    FormatCase{"DestDistanceRef", 0x19, "N\0"s, "海里"},
                    FormatCase{"Differential", 0x1E, "1", "Differential補正測位"},
                    FormatCase{"Latitude", 0x02, "35/1,40/1,1234/100", "35度40分12.34秒"},
                    FormatCase{"LatitudeTwoValues", 0x02, "35/1,40/1", "35度40分"},
                    FormatCase{"LatitudeMissingSeconds", 0x04, "139/1,45/1,0/0", "139度45分0秒"},
                    FormatCase{"DestLongitude", 0x16, "1/2,0/1,0/1", "0.5度0分0秒"},
                    FormatCase{"LatitudeNotRational", 0x02, "35,40,12", std::nullopt},
                    FormatCase{"TimeStamp", 0x07, "12/1,5/1,30/1", "12時5分30秒"},
                    FormatCase{"Altitude", 0x06, "405/10", "40.5m"},
                    FormatCase{"Speed", 0x0D, "1/4", "0.25"},
                    FormatCase{"ImgDirection", 0x11, "12345/100", "123.45°"},
                    FormatCase{"DestBearing", 0x18, "90/1", "90°"},
                    FormatCase{"HPositioningError", 0x1F, "5/1", "5"},
                    FormatCase{"ProcessingMethod", 0x1B, "", "GPS", "ASCII\0\0\0GPS"s},
                    FormatCase{"AreaInformation", 0x1C, "", "東京",
                               "\0\0\0\0\0\0\0\0\x93\x8c\x8b\x9e"s},
                    FormatCase{"DateStampStripped", 0x1D, "2024:05:01\0"s, "2024:05:01"},
                    FormatCase{"MapDatum", 0x12, " WGS-84 \0"s, "WGS-84"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExifFormatter, InteroperabilityRules) {
  EXPECT_EQ(SetIntData(0x0002, "30,31,30,30"), "0.1.0.0");
  EXPECT_EQ(SetIntData(0x0002, "0100\0"s), std::nullopt);
  EXPECT_EQ(SetIntData(0x0001, "R98\0"s), "R98");
  EXPECT_EQ(SetIntData(0x1001, "640"), "640");
}

// ---- Character codes -----------------------------------------------------------------------

struct TextCase {
  const char* name;
  std::string bytes;
  const char* transcode;
  bool bigEndian;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class GetStringCodes : public testing::TestWithParam<TextCase> {};

TEST_P(GetStringCodes, Decodes) {
  const TextCase& c = GetParam();
  ExifSettings settings;
  settings.TranscodeFm = c.transcode;
  EXPECT_EQ(GetString(BytesOf(c.bytes), settings, c.bigEndian ? ByteOrder::Big : ByteOrder::Little),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GetStringCodes,
    testing::Values(
        TextCase{"Ascii", "ASCII\0\0\0OK"s, "UTF8", false, "OK"},
        TextCase{"AsciiKeepsNuls", "ASCII\0\0\0A\0\0"s, "UTF8", false, "A\0\0"s},
        TextCase{"AsciiHighByte", "ASCII\0\0\0A\xE9"s, "UTF8", false, "A\xEF\xBF\xBD"},
        TextCase{"AsciiHoldingUtf8", "ASCII\0\0\0夏"s, "UTF8", false, "夏"},
        TextCase{"AsciiHoldingShiftJis", "ASCII\0\0\0\x89\xc4"s, "UTF8", false, "夏"},
        TextCase{"Jis", "JIS\0\0\0\0\0\x1b$B0!\x1b(BA"s, "UTF8", false, "亜A"},
        TextCase{"JisHalfWidthKana", "JIS\0\0\0\0\0\x1b(I1\x1b(B"s, "UTF8", false, "ｱ"},
        TextCase{"UnicodeLittleEndianFile", "UNICODE\0A\0\xe5\x65"s, "UTF8", false, "A日"},
        TextCase{"UnicodeBigEndianFile", "UNICODE\0\0A\x65\xe5"s, "UTF8", true, "A日"},
        TextCase{"UnicodeMarkDecides", "UNICODE\0\xff\xfe\x41\0"s, "UTF8", true, "A"},
        TextCase{"UnicodeBigMarkDecides", "UNICODE\0\xfe\xff\0\x41"s, "UTF8", false, "A"},
        TextCase{"UnicodeUtf8Mark", "UNICODE\0\xef\xbb\xbf日本"s, "UTF8", true, "日本"},
        TextCase{"UnicodeMarkOverShiftJis", "UNICODE\0\xef\xbb\xbf\x93\xfa\x96\x7b"s, "UTF8", true,
                 "日本"},
        TextCase{"UnicodeSurrogatePair", "UNICODE\0\x3d\xd8\x00\xde"s, "UTF8", false, "😀"},
        TextCase{"UnicodeLoneSurrogate", "UNICODE\0\x3d\xd8\x41\0"s, "UTF8", false,
                 "\xEF\xBF\xBD"
                 "A"},
        TextCase{"UnicodeOddByte", "UNICODE\0A\0B"s, "UTF8", false, "A\xEF\xBF\xBD"},
        TextCase{"UndefinedIsShiftJis", "\0\0\0\0\0\0\0\0\x93\xfa\x96\x7b"s, "UTF8", false, "日本"},
        TextCase{"UndefinedBlank", "\0\0\0\0\0\0\0\0   "s, "UTF8", false, "   "},
        TextCase{"EightBytesAreText", "\0\0\0\0\0\0\0\0"s, "UTF8", false, "\0\0\0\0\0\0\0\0"s},
        TextCase{"UnknownCodeDecodedWhole", "Hello, world"s, "UTF8", false, "Hello, world"},
        // No code named: bytes not valid in the configured set give nothing, not another set's
        // reading with control characters (a maker's binary block behind an unknown code).
        TextCase{"TranscodeUtf8", "\xe6\x97\xa5\xe6\x9c\xac"s, "UTF8", false, "日本"},
        TextCase{"TranscodeUtf8NotShiftJis", "\x93\xfa\x96\x7b"s, "UTF8", false, ""},
        TextCase{"TranscodeUtf8Overlong", "\xc0\xaf"s, "UTF8", false, ""},
        TextCase{"TranscodeUtf8Truncated", "A\xe6\x97"s, "UTF8", false, ""},
        TextCase{"UnknownCodeBinaryBlock", "SAMSUNG\x01\x00\x00\x9c\x02\xff\x10\x80"s, "UTF8",
                 false, ""},
        TextCase{"TranscodeEucInvalid", "\xc6\xfc\xff"s, "EUC", false, ""},
        TextCase{"TranscodeUnicodeOddByte", "\0A\0"s, "UNICODE", true, ""},
        TextCase{"TranscodeUnicodeLoneSurrogate", "\xd8\x3d\0A"s, "UNICODE", true, ""},
        TextCase{"TranscodeEuc", "\xc6\xfc\xcb\xdc"s, "EUC", false, "日本"},
        TextCase{"TranscodeJis", "\x1b$BF|K\\\x1b(B"s, "JIS", false, "日本"},
        TextCase{"TranscodeUnicodeFileOrder", "\0A\0B"s, "UNICODE", true, "AB"},
        TextCase{"TranscodeOtherIsShiftJis", "\x93\xfa\x96\x7b"s, "SJIS", false, "日本"},
        TextCase{"ShiftJisBrokenPair", "\x93"s, "SJIS", false, ""},
        TextCase{"Empty", ""s, "UTF8", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Numbers -------------------------------------------------------------------------------

TEST(ExifNumbers, GeneralFormatWithFifteenDigits) {
  const std::pair<double, const char*> cases[] = {
      {2.8, "2.8"},
      {50, "50"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {12.34, "12.34"},
      {-2.5, "-2.5"},
      {0, "0"},
      {0.00001, "0.00001"},
      {0.0000123, "0.0000123"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {123456789012345, "123456789012345"},
      {999999999999999.9, "1E15"},
      {2e20, "2E20"},
      {-1234.5678, "-1234.5678"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
}

TEST(ExifNumbers, RoundoffHalfAwayFromZero) {
  const std::pair<double, std::optional<std::int32_t>> cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {1.49, 1},
      {2.5, 3},
      {-2.5, -3},
      {0.49, 0},
      {2147483647.4, INT32_MAX},
      {3e9, std::nullopt},
      {-3e9, std::nullopt},
      {HUGE_VAL, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(RoundoffChecked(x), expected) << x;
}

TEST(ExifNumbers, Rationals) {
  const struct {
    const char* text;
    std::optional<double> unsignedValue, signedValue;
  } cases[] = {
      {"1/4", 0.25, 0.25},
      {"0/0", 0.0, 0.0},
      {"5/0", 0.0, 0.0},
      {"4294967295/2", 0.0, -0.5},
      {"-1/2", 0.0, -0.5},
      {"3/4294967295", 0.0, -3.0},
      {"4294967297/1", 1.0, 1.0},  // the low 32 bits of a 64-bit number
      {"1", std::nullopt, std::nullopt},
      {"a/b", std::nullopt, std::nullopt},
      {"1/2,3/4", std::nullopt, std::nullopt},
      {"/2", std::nullopt, std::nullopt},
      {"99999999999999999999/1", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RationalToFloat(c.text), c.unsignedValue) << c.text;
    EXPECT_EQ(SRationalToFloat(c.text), c.signedValue) << c.text;
  }
}

TEST(ExifNumbers, ApexApertures) {
  EXPECT_DOUBLE_EQ(Apex(5), 5.7);
  EXPECT_DOUBLE_EQ(Apex(0), 1);
  EXPECT_DOUBLE_EQ(Apex(-2), 0.5);
  EXPECT_DOUBLE_EQ(Apex(1e6), 0);
}

}  // namespace
}  // namespace tapestra
