#include "exif/ExifDetails.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exif/ExifData.h"
#include "platform/system/Charset.h"

namespace tapestra {

namespace {

// ---- The three dictionaries, in tag order --------------------------------------------------

struct Label {
  std::uint16_t tag;
  const char* text;
};

constexpr Label kMain[] = {
    {0x00FE, "NewSubfileType(NewSubfileType)"},
    {0x00FF, "SubfileType(SubfileType)"},
    {0x0100, "ImageWidth(画像の幅)"},
    {0x0101, "ImageLength(画像の高さ)"},
    {0x0102, "BitsPerSample(画素のビットの深さ)"},
    {0x0103, "Compression(圧縮の種類)"},
    {0x0106, "PhotometricInterpretation(画素構成)"},
    {0x010E, "ImageDescription(画像タイトル)"},
    {0x010F, "Make(画像入力機器のメーカ名)"},
    {0x0110, "Model(画像入力機器のモデル名)"},
    {0x0111, "StripOffsets(画像データのロケーション)"},
    {0x0112, "Orientation(画像方向)"},
    {0x0115, "SamplesPerPixel(コンポーネント数)"},
    {0x0116, "RowsPerStrip(１ストリップあたりの行の数)"},
    {0x0117, "StripByteCounts(ストリップの総バイト数)"},
    {0x011A, "XResolution(画像の幅の解像度)"},
    {0x011B, "YResolution(画像の高さの解像度)"},
    {0x011C, "PlanarConfiguration(画像データの並び)"},
    {0x0128, "ResolutionUnit(画像の幅と高さの解像度の単位)"},
    {0x012D, "TransferFunction(再生階調カーブ特性)"},
    {0x0131, "Software(ソフトウェア)"},
    {0x0132, "DateTime(ファイル変更日時)"},
    {0x013B, "Artist(アーティスト)"},
    {0x013D, "Predictor(Predictor)"},
    {0x013E, "WhitePoint(参照白色点の色度座標値)"},
    {0x013F, "PrimaryChromaticities(原色の色度座標値)"},
    {0x0142, "TileWidth(TileWidth)"},
    {0x0143, "TileLength(TileLength)"},
    {0x0144, "TileOffsets(TileOffsets)"},
    {0x0145, "TileByteCounts(TileByteCounts)"},
    {0x014A, "SubIFDs(SubIFDs)"},
    {0x015B, "JPEGTables(JPEGTables)"},
    {0x0201, "JPEGInterchangeFormat(JPEGのSOIへのオフセット)"},
    {0x0202, "JpegInterchangeFormatLength(JPEGデータのバイト数)"},
    {0x0211, "YCbCrCoefficients(色変換マトリックス係数)"},
    {0x0212, "YCbCrSubSampling(画素構成)"},
    {0x0213, "YCbCrPositioning(画素構成)"},
    {0x0214, "ReferenceBlackWhite(参照黒色点値と参照白色点値)"},
    {0x828D, "CFARepeatPatternDim(CFARepeatPatternDim)"},
    {0x828E, "CFAPattern(CFAPattern)"},
    {0x828F, "BatteryLevel(BatteryLevel)"},
    {0x8298, "Copyright(撮影著作権者/編集著作権者)"},
    {0x829A, "ExposureTime(露出時間)"},
    {0x829D, "FNumber(Fナンバー)"},
    {0x83BB, "IPTC/NAA(IPTC/NAA)"},
    {0x8769, "ExifIFDPointer(Exif IFDへのポインタ)"},
    {0x8773, "InterColorProfile(InterColorProfile)"},
    {0x8822, "ExposureProgram(露出プログラム)"},
    {0x8824, "SpectralSensitivity(スペクトル感度)"},
    {0x8825, "GPSInfoIFDPointer(GPS IFDへのポインタ)"},
    {0x8827, "ISOSpeedRatings(ISOスピードレート)"},
    {0x8828, "OECF(光電変換関数)"},
    {0x8829, "Interlace(Interlace)"},
    {0x882A, "TimeZoneOffset(TimeZoneOffset)"},
    {0x882B, "SelfTimerMode(SelfTimerMode)"},
    {0x8830, "SensitivityType(感度種別)"},
    {0x8831, "StandardOutputSensitivity(標準出力感度)"},
    {0x8832, "RecommendedExposureIndex(推奨露光指数)"},
    {0x8833, "SOSpeed(ISOスピード)"},
    {0x8834, "SOSpeedLatitudeyyy(ISOスピードラチチュードyyy)"},
    {0x8835, "SOSpeedLatitudezzz(ISOスピードラチチュードzzz)"},
    {0x9000, "ExifVersion(Exifバージョン)"},
    {0x9003, "DateTimeOriginal(原画像データの生成日時)"},
    {0x9004, "DateTimeDigitized(ディジタルデータの作成日時)"},
    {0x9010, "OffsetTime(DateTimeの時差データ)"},
    {0x9011, "OffsetTimeOriginal(DateTimeOriginalの時差データ)"},
    {0x9012, "OffsetTimeDigitized(DateTimeDigitizedの時差データ)"},
    {0x9101, "ComponentsConfigurartion(各コンポーネントの意味)"},
    {0x9102, "CompressedBitsPerPixel(画像圧縮モード)"},
    {0x9201, "ShutterSpeedValue(シャッタースピード)"},
    {0x9202, "ApertureValue(絞り値)"},
    {0x9203, "BrightnessValue(輝度値)"},
    {0x9204, "ExposureBiasValue(露光補正値)"},
    {0x9205, "MaxApertureValue(レンズ最小F値)"},
    {0x9206, "SubjectDistance(被写体距離)"},
    {0x9207, "MeteringMode(測光方式)"},
    {0x9208, "LightSource(光源)"},
    {0x9209, "Flash(フラッシュ)"},
    {0x920A, "FocalLength(レンズ焦点距離)"},
    {0x920C, "SpatialFrequencyResponse(SpatialFrequencyResponse)"},
    {0x920D, "Noise(Noise)"},
    {0x9211, "ImageNumber(ImageNumber)"},
    {0x9212, "SecurityClassification(SecurityClassification)"},
    {0x9213, "ImageHistory(ImageHistory)"},
    {0x9214, "SubjectArea(サブジェクト領域)"},
    {0x9215, "ExposureIndex(ExposureIndex)"},
    {0x9216, "TIFF/EPStandardID(TIFF/EPStandardID)"},
    {0x927C, "MakerNote(メーカーノート)"},
    {0x9286, "UserComment(ユーザーコメント)"},
    {0x9290, "SubsecTime(DateTimeのサブセック)"},
    {0x9291, "SubsecTimeOriginal(DateTimeOriginalのサブセック)"},
    {0x9292, "SubsecTimeDigitized(DateTimeDigitizedのサブセック)"},
    {0x9400, "Temperature(温度)"},
    {0x9401, "Humidity(湿度)"},
    {0x9402, "Pressure(圧力)"},
    {0x9403, "WaterDepth(水深)"},
    {0x9404, "Acceleration(加速度)"},
    {0x9405, "CameraElevationAngle(カメラの仰角)"},
    {0xA000, "FlashPixVersion(対応フラッシュピックスバージョン)"},
    {0xA001, "ColorSpace(色空間情報)"},
    {0xA002, "PixelXDimension(実効画像幅)"},
    {0xA003, "PixelYDimension(実効画像高さ)"},
    {0xA004, "RelatedSoundFile(関連音声ファイル)"},
    {0xA005, "InteroperabilityIFDPointer(互換性IFDへのポインタ)"},
    {0xA20B, "FlashEnergy(フラッシュ強度)"},
    {0xA20C, "SpatialFrequencyResponse(空間周波数応答)"},
    {0xA20E, "FocalPlaneXResolution(焦点面の幅の解像度)"},
    {0xA20F, "FocalPlaneYResolution(焦点面の高さの解像度)"},
    {0xA210, "FocalPlaneResolutionUnit(焦点面解像度単位)"},
    {0xA214, "SubjectLocation(被写体位置)"},
    {0xA215, "ExposureIndex(露出インデックス)"},
    {0xA217, "SensingMethod(センサー方式)"},
    {0xA300, "FileSource(ファイルソース)"},
    {0xA301, "SceneType(シーンタイプ)"},
    {0xA302, "CFAPattern(CFAパターン)"},
    {0xA401, "CustomRendered(カスタムレンダー)"},
    {0xA402, "ExposureMode(露出モード)"},
    {0xA403, "WhiteBalance(ホワイトバランス)"},
    {0xA404, "DigitalZoomRatio(ディジタルズーム比)"},
    {0xA405, "FocalLength35mmFilm(35mm換算焦点距離)"},
    {0xA406, "SceneCaptureType(シーンキャプチャータイプ)"},
    {0xA407, "GainControl(ゲインコントロール)"},
    {0xA408, "Contrast(コントラスト)"},
    {0xA409, "Saturation(色あい)"},
    {0xA40A, "Sharpness(シャープネス)"},
    {0xA40B, "DeviceSettingDescription(デバイスセッティング)"},
    {0xA40C, "SubjectDistanceRange(撮影レンジ)"},
    {0xA420, "ImageUniqueID(画像固有ID)"},
    {0xA430, "CameraOwnerName(カメラ所有者名)"},
    {0xA431, "BodySerialNumber(カメラシリアル番号)"},
    {0xA432, "LensInfo(レンズの仕様情報)"},
    {0xA433, "LensMake(レンズのメーカ名)"},
    {0xA434, "LensModel(レンズのモデル名)"},
    {0xA435, "LensSerialNumber(レンズシリアル番号)"},
    {0xA500, "Gamma(再生ガンマ)"},
    {0xC4A5, "PrintIM IFD(PrintIM IFD)"},
};

constexpr Label kGps[] = {
    {0x0000, "GPSVersionID(GPSタグのバージョン)"},
    {0x0001, "GPSLatitudeRef(北緯（N）or南緯（S）)"},
    {0x0002, "GPSLatitude(緯度（数値）)"},
    {0x0003, "GPSLongitudeRef(東経（E）or西経（W）)"},
    {0x0004, "GPSLongitude(経度（数値）)"},
    {0x0005, "GPSAltitudeRef(高度の基準)"},
    {0x0006, "GPSAltitude(高度（数値）)"},
    {0x0007, "GPSTimeStamp(GPS時間（原子時計の時間）)"},
    {0x0008, "GPSSatellites(測位に使った衛星信号)"},
    {0x0009, "GPSStatus(GPS受信機の状態)"},
    {0x000A, "GPSMeasureMode(GPSの測位方法)"},
    {0x000B, "GPSDOP(測位の信頼性)"},
    {0x000C, "GPSSpeedRef(速度の単位)"},
    {0x000D, "GPSSpeed(速度（数値）)"},
    {0x000E, "GPSTrackRef(進行方向の単位)"},
    {0x000F, "GPSTrack(進行方向（数値）)"},
    {0x0010, "GPSImgDirectionRef(撮影した画像の方向の単位)"},
    {0x0011, "GPSImgDirection(撮影した画像の方向（数値）)"},
    {0x0012, "GPSMapDatum(測位に用いた地図データ)"},
    {0x0013, "GPSDestLatitudeRef(目的地の北緯（N）or南緯（S）)"},
    {0x0014, "GPSDestLatitude(目的地の緯度（数値）)"},
    {0x0015, "GPSDestLongitudeRef(目的地の東経（E）or西経（W）)"},
    {0x0016, "GPSDestLongitude(目的地の経度（数値）)"},
    {0x0017, "GPSDestBearingRef(目的地の方角の単位)"},
    {0x0018, "GPSDestBearing(目的の方角（数値）)"},
    {0x0019, "GPSDestDistanceRef(目的地までの距離の単位)"},
    {0x001A, "GPSDestDistance(目的地までの距離（数値）)"},
    {0x001B, "GPSProcessingMethod(測位方式の名称)"},
    {0x001C, "GPSAreaInformation(測位地点の名称)"},
    {0x001D, "GPSDateStamp(GPS日付)"},
    {0x001E, "GPSDifferential(GPS補正測位)"},
    {0x001F, "GPSHPositioningError(水平方向測位誤差)"},
};

constexpr Label kInterop[] = {
    {0x0001, "InteroperabilityIndex(互換性識別子)"},
    {0x0002, "InteroperabilityVersion(互換性バージョン)"},
    {0x1000, "RelatedImageFileFormat(RelatedImageFileFormat)"},
    {0x1001, "RelatedImageWidth(RelatedImageWidth)"},
    {0x1002, "RelatedImageLength(RelatedImageLength)"},
};

std::string Hex(std::uint32_t value, int minDigits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", minDigits, static_cast<unsigned>(value));
  return buf;
}

template <std::size_t N>
std::string LookUp(const Label (&table)[N], std::uint16_t tag, int minDigits) {
  const auto it = std::lower_bound(std::begin(table), std::end(table), tag,
                                   [](const Label& l, std::uint16_t t) { return l.tag < t; });
  if (it != std::end(table) && it->tag == tag) return it->text;
  return "$" + Hex(tag, minDigits);
}

// ---- Texts to numbers ----------------------------------------------------------------------

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<std::int64_t> ParseInt64(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(t[i] - '0');
    if (magnitude > (std::uint64_t{1} << 63) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
    if (magnitude > (std::uint64_t{1} << 63)) return std::nullopt;
  }
  if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<std::int32_t> ParseInt32(std::string_view t) {
  const auto v = ParseInt64(t);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

// One byte code written in hexadecimal ("30" → 0x30).
std::optional<std::uint8_t> ParseHexByte(std::string_view t) {
  if (t.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : t) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
    if (value > 0xFF) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// The items of a list, each running to the next ","; a trailing "," ends the list.
std::vector<std::string_view> Items(std::string_view t) {
  std::vector<std::string_view> items;
  std::size_t at = 0;
  while (at < t.size()) {
    const std::size_t comma = std::min(t.find(',', at), t.size());
    items.push_back(t.substr(at, comma - at));
    at = comma + 1;
  }
  return items;
}

// The numerator text: what stands before the first "/" (the whole text without one).
std::string_view Numerator(std::string_view t) {
  return t.substr(0, t.find('/'));
}

std::optional<std::uint32_t> NumeratorBits(std::string_view t) {
  const auto n = ParseInt64(Numerator(t));
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> RationalBits(std::string_view t) {
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto n = ParseInt64(t.substr(0, slash));
  const auto d = ParseInt64(t.substr(slash + 1));
  if (!n || !d) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(*n), static_cast<std::uint32_t>(*d));
}

// ---- Rules ---------------------------------------------------------------------------------

struct Choice {
  const char* value;
  const char* display;
};

struct Enumeration {
  std::uint16_t tag;
  std::vector<Choice> choices;
};

// Enumerations compare the whole value text; an unknown value is shown, never rejected.
std::string Choose(const std::vector<Choice>& choices, std::string_view text) {
  for (const Choice& c : choices) {
    if (text == c.value) return c.display;
  }
  return "??? " + std::string(text);
}

const std::vector<Choice>* FindEnumeration(const std::vector<Enumeration>& table,
                                           std::uint16_t tag) {
  for (const Enumeration& e : table) {
    if (e.tag == tag) return &e.choices;
  }
  return nullptr;
}

const std::vector<Enumeration>& MainEnumerations() {
  static const std::vector<Enumeration> table = {
      {0x0103, {{"1", "非圧縮"}, {"6", "JPEG圧縮"}}},
      {0x011C, {{"1", "chunky format"}, {"2", "planar format"}}},
      {0x0128, {{"1", ""}, {"2", "インチ"}, {"3", "センチメートル"}}},
      {0x0212, {{"2,1", "YCbCr 4:2:2"}, {"2,2", "YCbCr 4:2:0"}}},
      {0x0213, {{"1", "中心"}, {"2", "一致"}}},
      {0x8822,
       {{"0", "未定義"},
        {"1", "マニュアル"},
        {"2", "ノーマルプログラム"},
        {"3", "絞り優先"},
        {"4", "シャッター優先"},
        {"5", "creativeプログラム(被写界深度方向にバイアス)"},
        {"6", "actionプログラム(シャッタースピード高速側にバイアス)"},
        {"7", "ポートレイトモード(クローズアップ撮影、背景はフォーカス外す)"},
        {"8", "ランドスケープモード(landscape撮影、背景はフォーカス合う)"}}},
      {0x8830,
       {{"0", "不明"},
        {"1", "標準出力感度(SOS)"},
        {"2", "推奨露光指数(REI)"},
        {"3", "ISOスピード(ISO Speed)"},
        {"4", "標準出力感度(SOS) および 推奨露光指数(REI)"},
        {"5", "標準出力感度(SOS) および ISOスピード(ISO Speed)"},
        {"6", "推奨露光指数(REI) および ISOスピード(ISO Speed)"},
        {"7", "標準出力感度(SOS) および 推奨露光指数(REI) および ISOスピード(ISO Speed)"}}},
      {0x9207,
       {{"0", "不明"},
        {"1", "平均(Average)"},
        {"2", "中央重点(CenterWeightedAverage)"},
        {"3", "スポット(Spot)"},
        {"4", "マルチスポット(MultiSpot)"},
        {"5", "分割測光(Pattern)"},
        {"6", "部分測光(Partial)"},
        {"255", "その他の測光方式"}}},
      {0x9208,
       {{"0", "不明"},
        {"1", "昼光"},
        {"2", "蛍光灯"},
        {"3", "タングステン(白熱灯)"},
        {"4", "フラッシュ"},
        {"9", "晴天"},
        {"10", "曇天"},
        {"11", "日陰"},
        {"12", "昼光色蛍光灯(D:5700-7100K)"},
        {"13", "昼白色蛍光灯(D:4600-5500K)"},
        {"14", "白色蛍光灯(W:3800-4500K)"},
        {"15", "温白色蛍光灯(WW:3250-3800K)"},
        {"16", "電球色蛍光灯(L:2600-3250K)"},
        {"17", "標準光A"},
        {"18", "標準光B"},
        {"19", "標準光C"},
        {"20", "D55"},
        {"21", "D65"},
        {"22", "D75"},
        {"23", "D50"},
        {"24", "ISO studio tungsten"},
        {"255", "その他の光源"}}},
      {0xA001, {{"1", "sRGB"}, {"65535", "Uncalibrated"}}},
      {0xA210, {{"1", ""}, {"2", "インチ"}, {"3", "センチメートル"}}},
      {0xA217,
       {{"1", "未定義"},
        {"2", "単板カラーセンサ"},
        {"3", "2板カラーセンサ"},
        {"4", "3板カラーセンサ"},
        {"5", "色順次カラーセンサ"},
        {"7", "3線リニアセンサ"},
        {"8", "色順次リニアセンサ"}}},
      {0xA300,
       {{"00", "その他"},
        {"01", "透過型スキャナ"},
        {"02", "反射型スキャナ"},
        {"03", "デジタルスチルカメラ"}}},
      {0xA301, {{"01", "直接撮影された画像"}}},
      {0xA401, {{"0", "通常処理"}, {"1", "特殊処理"}}},
      {0xA402, {{"0", "自動露出"}, {"1", "露出マニュアル"}, {"2", "オートブラケット"}}},
      {0xA403, {{"0", "ホワイトバランス自動"}, {"1", "ホワイトバランスマニュアル"}}},
      {0xA406, {{"0", "標準"}, {"1", "風景"}, {"2", "人物"}, {"3", "夜景"}}},
      {0xA407,
       {{"0", "無し"}, {"1", "弱い増感"}, {"2", "強い増感"}, {"3", "弱い減感"}, {"4", "強い減感"}}},
      {0xA408, {{"0", "標準"}, {"1", "軟調"}, {"2", "硬調"}}},
      {0xA409, {{"0", "標準"}, {"1", "低彩度"}, {"2", "高彩度"}}},
      {0xA40A, {{"0", "標準"}, {"1", "弱い"}, {"2", "強い"}}},
      {0xA40C, {{"0", "不明"}, {"1", "マクロ"}, {"2", "近景"}, {"3", "遠景"}}},
  };
  return table;
}

// These two read the value as one integer first, so only a single integer is a value.
const std::vector<Enumeration>& IntegerEnumerations() {
  static const std::vector<Enumeration> table = {
      {0x0106, {{"2", "RGB"}, {"6", "YCbCr"}}},
      {0x0112,
       {{"1", "Top Left"},
        {"2", "Top Right"},
        {"3", "Bottom Right"},
        {"4", "Bottom Left"},
        {"5", "Left Top"},
        {"6", "Right Top"},
        {"7", "Right Bottom"},
        {"8", "Left Bottom"}}},
  };
  return table;
}

const std::vector<Enumeration>& GpsEnumerations() {
  static const std::vector<Choice> latitude = {{"N", "北緯"}, {"S", "南緯"}};
  static const std::vector<Choice> longitude = {{"E", "東経"}, {"W", "西経"}};
  static const std::vector<Choice> bearing = {{"T", "真方位"}, {"M", "磁気方位"}};
  static const std::vector<Enumeration> table = {
      {0x01, latitude},
      {0x13, latitude},
      {0x03, longitude},
      {0x15, longitude},
      {0x05, {{"0", "海抜基準"}, {"1", "海抜基準(負値)"}}},
      {0x09, {{"A", "測位中"}, {"V", "未測位(中断中)"}}},
      {0x0A, {{"2", "２次元測位中"}, {"3", "３次元測位中"}}},
      {0x0C, {{"K", "キロメータ／時"}, {"M", "マイル／時"}, {"N", "ノット"}}},
      {0x0E, bearing},
      {0x10, bearing},
      {0x17, bearing},
      {0x19, {{"K", "キロメートル"}, {"M", "マイル"}, {"N", "海里"}}},
      {0x1E, {{"0", "単独測位"}, {"1", "Differential補正測位"}}},
  };
  return table;
}

std::optional<std::string> Number(std::optional<double> value, const char* unit = "") {
  if (!value) return std::nullopt;
  return FormatNumber(*value) + unit;
}

// Each item a byte code in hexadecimal, the characters joined by separator.
std::optional<std::string> ByteCodes(std::string_view text, const char* separator) {
  std::string out;
  bool first = true;
  for (const std::string_view item : Items(text)) {
    const auto code = ParseHexByte(item);
    if (!code) return std::nullopt;
    if (!first) out += separator;
    first = false;
    AppendUtf8(*code, out);
  }
  return out;
}

std::optional<std::string> ComponentsConfiguration(std::string_view text) {
  static const char* const kNames[] = {"Y", "Cb", "Cr", "R", "G", "B"};
  static const char* const kCodes[] = {"01", "02", "03", "04", "05", "06"};
  std::string out;
  for (const std::string_view item : Items(text)) {
    for (int i = 0; i < 6; ++i) {
      if (item == kCodes[i]) out += kNames[i];
    }
  }
  return out;
}

// Copyright: "photographer NUL editor NUL"; either part may be missing.
std::string Copyright(const std::string& t) {
  std::string_view photographer = t, editor;
  const std::size_t nul = t.find('\0');
  if (nul != std::string::npos) {
    photographer = std::string_view(t).substr(0, nul);
    // The editor part ends before the text's last character (its terminating NUL).
    std::size_t end = t.size();
    if (end > 0) {
      --end;
      while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
    }
    if (end > nul + 1) editor = std::string_view(t).substr(nul + 1, end - nul - 1);
  }
  photographer = TrimControls(photographer);
  editor = TrimControls(editor);
  if (!photographer.empty() && !editor.empty()) {
    return std::string(photographer) + "/" + std::string(editor);
  }
  return std::string(photographer.empty() ? editor : photographer);
}

// One part of a rational: RATIONAL parts are unsigned 32-bit, SRATIONAL parts signed.
std::optional<std::int64_t> RationalPart(std::string_view t) {
  const auto v = ParseInt64(t);
  if (!v || *v < INT32_MIN || *v > UINT32_MAX) return std::nullopt;
  return v;
}

std::optional<std::string> ExposureTime(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto n = RationalPart(text.substr(0, slash));
  const auto d = RationalPart(text.substr(slash + 1));
  if (!n || !d || *n == 0) return std::nullopt;
  const double h = static_cast<double>(*d) / *n;
  if (h >= 1) return "1/" + FormatNumber(h) + "秒";
  const auto seconds = RoundoffChecked(1 / h);
  if (!seconds) return std::nullopt;
  return std::to_string(*seconds) + "秒";
}

std::optional<std::string> ShutterSpeed(std::string_view text) {
  const auto tv = SRationalToFloat(text);
  if (!tv) return std::nullopt;
  const auto tenths = RoundoffChecked(std::pow(2.0, *tv) * 10);
  if (!tenths) return std::nullopt;
  const double s = *tenths / 10.0;
  const auto whole = RoundoffChecked(s >= 1 ? s : 1 / s);
  if (!whole) return std::nullopt;
  return (s >= 1 ? "1/" : "") + std::to_string(*whole) + "秒";
}

// Numerator all ones: the value is unknown.
std::optional<std::string> Measured(std::string_view text, bool isSigned, const char* unit) {
  const auto n = NumeratorBits(text);
  if (!n) return std::nullopt;
  if (*n == 0xFFFFFFFF) return "不明";
  return Number(isSigned ? SRationalToFloat(text) : RationalToFloat(text), unit);
}

std::optional<std::string> Flash(std::string_view text) {
  const auto value = ParseInt32(text);
  if (!value) return std::nullopt;
  const unsigned f = static_cast<unsigned>(*value) & 0xFF;
  static const char* const kReturn[] = {"ストロボのリターン検出機能なし",
                                        "ストロボのリターン不明 $01",
                                        "ストロボのリターン検出されず", "ストロボのリターン検出"};
  static const char* const kMode[] = {"モード不明", "強制発光モード", "強制非発光モード",
                                      "自動発光モード"};
  const char* const parts[] = {
      (f & 1) ? "ストロボ発光" : "ストロボ発光せず",
      kReturn[f >> 1 & 3],
      kMode[f >> 3 & 3],
      (f & 0x20) ? "ストロボ機能無し" : "ストロボ機能有り",
      (f & 0x40) ? "赤目軽減有り" : "赤目軽減無しまたは不明",
  };
  std::string out;
  for (const char* part : parts) out += std::string("\r\n\t") + part;
  return out;
}

// Up to `count` rationals, each followed by its own word.
std::optional<std::string> Sequence(std::string_view text, const char* const* words,
                                    std::size_t count) {
  std::string out;
  const auto items = Items(text);
  for (std::size_t i = 0; i < items.size() && i < count; ++i) {
    const auto v = RationalToFloat(items[i]);
    if (!v) return std::nullopt;
    out += FormatNumber(*v);
    out += words[i];
  }
  return out;
}

std::optional<std::string> LensRange(std::string_view text) {
  std::string out;
  static const char* const kNames[] = {
      "最小焦点距離:", "最大焦点距離:", "最小焦点距離における最小F値:",
      "最大焦点距離における最小F値:"};
  static const char* const kUnits[] = {"mm", "mm", "", ""};
  const auto items = Items(text);
  for (std::size_t i = 0; i < items.size() && i < 4; ++i) {
    const auto v = RationalToFloat(items[i]);
    if (!v) return std::nullopt;
    out += std::string("\r\n\t") + kNames[i] + FormatNumber(*v) + kUnits[i];
  }
  return out;
}

std::string Decode(Charset charset, ExifBytes bytes) {
  std::string out;
  if (!DecodeText(charset, bytes.data(), bytes.size(), out)) out.clear();
  return out;
}

// UTF-16: a byte-order mark decides, else the byte order of the file.
std::string DecodeUtf16(ExifBytes bytes, ByteOrder order) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return Decode(Charset::Utf16Le, bytes.subspan(2));
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return Decode(Charset::Utf16Be, bytes.subspan(2));
  }
  return Decode(order == ByteOrder::Big ? Charset::Utf16Be : Charset::Utf16Le, bytes);
}

// The text when every byte is valid in the character set, else the empty text.
std::string DecodeExactly(Charset charset, ExifBytes bytes) {
  std::string out;
  if (!DecodeTextExactly(charset, bytes.data(), bytes.size(), out)) out.clear();
  return out;
}

// UTF-16 as DecodeUtf16 reads it, valid or nothing.
std::string DecodeUtf16Exactly(ExifBytes bytes, ByteOrder order) {
  Charset charset = order == ByteOrder::Big ? Charset::Utf16Be : Charset::Utf16Le;
  if (bytes.size() >= 2 &&
      ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    charset = bytes[0] == 0xFF ? Charset::Utf16Le : Charset::Utf16Be;
    bytes = bytes.subspan(2);
  }
  return DecodeExactly(charset, bytes);
}

bool CodeIs(ExifBytes bytes, const char (&code)[9]) {
  return std::equal(code, code + 8, bytes.begin());
}

}  // namespace

std::string SetID(std::uint16_t tag) {
  return LookUp(kMain, tag, 4);
}

std::string SetGPSID(std::uint16_t tag) {
  return LookUp(kGps, tag, 2);
}

std::string SetIntID(std::uint16_t tag) {
  return LookUp(kInterop, tag, 4);
}

std::string_view TrimControls(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // 15 significant digits, correctly rounded: "-d.ddddddddddddddde-XX".
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string digits(1, p[0]);
  digits.append(p + 2, 14);
  const int exponent = std::atoi(p + 17);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    } else {
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return out;
}

std::optional<double> RationalToFloat(std::string_view text) {
  const auto parts = RationalBits(text);
  if (!parts) return std::nullopt;
  const auto [n, d] = *parts;
  if (n == 0 || d == 0 || n == 0xFFFFFFFF || d == 0xFFFFFFFF) return 0.0;
  return static_cast<double>(n) / d;
}

std::optional<double> SRationalToFloat(std::string_view text) {
  const auto parts = RationalBits(text);
  if (!parts) return std::nullopt;
  const auto n = static_cast<std::int32_t>(parts->first);
  const auto d = static_cast<std::int32_t>(parts->second);
  if (n == 0 || d == 0) return 0.0;
  return static_cast<double>(n) / d;
}

double Apex(double x) {
  const auto tenths = RoundoffChecked(std::pow(std::sqrt(2.0), x) * 10);
  return tenths ? *tenths / 10.0 : 0.0;
}

std::string GetString(ExifBytes bytes, const ExifSettings& settings, ByteOrder order) {
  if (bytes.size() > 8) {
    const ExifBytes rest = bytes.subspan(8);
    // Plain ASCII reads the same as UTF-8; anything above it was never ASCII.
    if (CodeIs(bytes, "ASCII\0\0\0")) return Decode(Charset::Utf8OrShiftJis, rest);
    if (CodeIs(bytes, "JIS\0\0\0\0\0")) return Decode(Charset::Iso2022Jp, rest);
    if (CodeIs(bytes, "UNICODE\0")) {
      if (rest.size() >= 3 && rest[0] == 0xEF && rest[1] == 0xBB && rest[2] == 0xBF) {
        return Decode(Charset::Utf8OrShiftJis, rest.subspan(3));
      }
      return DecodeUtf16(rest, order);
    }
    if (CodeIs(bytes, "\0\0\0\0\0\0\0\0")) return Decode(Charset::ShiftJis, rest);
  }
  // No code named: the configured character set, and only text that is valid in it. Bytes that
  // are not (a maker's binary block behind an unknown code) give nothing rather than control
  // characters and mojibake.
  const std::string& name = settings.TranscodeFm;
  if (name == "JIS") return DecodeExactly(Charset::Iso2022Jp, bytes);
  if (name == "UNICODE") return DecodeUtf16Exactly(bytes, order);
  if (name == "UTF8") return DecodeExactly(Charset::Utf8, bytes);
  if (name == "EUC") return DecodeExactly(Charset::EucJp, bytes);
  return DecodeExactly(Charset::ShiftJis, bytes);
}

std::optional<std::string> SetData(std::uint16_t tag, const std::string& text, ExifBytes raw,
                                   const ExifSettings& settings, ByteOrder order) {
  if (const auto* choices = FindEnumeration(MainEnumerations(), tag)) {
    return Choose(*choices, text);
  }
  if (const auto* choices = FindEnumeration(IntegerEnumerations(), tag)) {
    if (!ParseInt32(text)) return std::nullopt;
    return Choose(*choices, text);
  }
  switch (tag) {
    case 0x9000:  // ExifVersion
    case 0xA000:  // FlashPixVersion
      return ByteCodes(text, "");
    case 0x9101:
      return ComponentsConfiguration(text);
    case 0x010E:  // ImageDescription
    case 0x013B:  // Artist
    case 0xA430:  // CameraOwnerName
      return settings.Ambiguous ? GetString(raw, settings, order) : text;
    case 0x8298:
      return Copyright(settings.Ambiguous ? GetString(raw, settings, order) : text);
    case 0x9286:  // UserComment
      return GetString(raw, settings, order);
    case 0xA40B: {  // DeviceSettingDescription
      std::string out;
      if (!DecodeText(Charset::Iso2022Jp, raw.data(), raw.size(), out)) return text;
      return out;
    }
    case 0x829A:
      return ExposureTime(text);
    case 0x829D:  // FNumber
      return Number(RationalToFloat(text));
    case 0x9102:  // CompressedBitsPerPixel
      return text + "Bit/Pixel";
    case 0x9201:
      return ShutterSpeed(text);
    case 0x9202:    // ApertureValue
    case 0x9205: {  // MaxApertureValue
      const auto av = RationalToFloat(text);
      if (!av) return std::nullopt;
      return FormatNumber(Apex(*av));
    }
    case 0x9203: {  // BrightnessValue
      const auto n = NumeratorBits(text);
      if (!n) return std::nullopt;
      if (*n == 0xFFFFFFFF) return "不明";
      return Number(SRationalToFloat(text), "BV");
    }
    case 0x9204: {  // ExposureBiasValue
      const auto n = ParseInt64(Numerator(text));
      if (!n) return std::nullopt;
      return *n == 0 ? "0EV" : text + "EV";
    }
    case 0x9206: {  // SubjectDistance
      const auto n = NumeratorBits(text);
      if (!n) return std::nullopt;
      if (*n == 0) return "不明";
      if (*n == 0xFFFFFFFF) return "無限遠";
      return Number(RationalToFloat(text), "m");
    }
    case 0x9209:
      return Flash(text);
    case 0x920A:  // FocalLength
      return Number(RationalToFloat(text), "mm");
    case 0x9400:  // Temperature
      return Measured(text, true, "℃");
    case 0x9401:  // Humidity
      return Measured(text, false, "%");
    case 0x9402:  // Pressure
      return Measured(text, false, "hPa");
    case 0x9403:  // WaterDepth
      return Measured(text, true, "m");
    case 0x9404:  // Acceleration
      return Measured(text, false, "mGal");
    case 0x9405:  // CameraElevationAngle
      return Measured(text, true, "°");
    case 0xA20B:  // FlashEnergy
      return Number(RationalToFloat(text), "BCPS");
    case 0xA404: {  // DigitalZoomRatio
      const auto n = ParseInt64(Numerator(text));
      if (!n) return std::nullopt;
      if (*n == 0) return "未使用";
      return Number(RationalToFloat(text));
    }
    case 0xA405:  // FocalLength35mmFilm
      return text == "0" ? "不明" : text + "mm";
    case 0xA432:
      return LensRange(text);
    default:
      return text;
  }
}

std::optional<std::string> SetGPSData(std::uint16_t tag, const std::string& text, ExifBytes raw,
                                      const ExifSettings& settings, ByteOrder order) {
  const std::string_view s = TrimControls(text);
  if (const auto* choices = FindEnumeration(GpsEnumerations(), tag)) return Choose(*choices, s);
  static const char* const kAngle[] = {"度", "分", "秒"};
  static const char* const kTime[] = {"時", "分", "秒"};
  switch (tag) {
    case 0x00: {  // GPSVersionID
      std::string out(s);
      std::replace(out.begin(), out.end(), ',', '.');
      return out;
    }
    case 0x02:  // GPSLatitude
    case 0x04:  // GPSLongitude
    case 0x14:  // GPSDestLatitude
    case 0x16:  // GPSDestLongitude
      return Sequence(s, kAngle, 3);
    case 0x07:  // GPSTimeStamp
      return Sequence(s, kTime, 3);
    case 0x06:  // GPSAltitude
      return Number(RationalToFloat(s), "m");
    case 0x0D:  // GPSSpeed
    case 0x0F:  // GPSTrack
    case 0x1A:  // GPSDestDistance
    case 0x1F:  // GPSHPositioningError
      return Number(RationalToFloat(s));
    case 0x11:  // GPSImgDirection
    case 0x18:  // GPSDestBearing
      return Number(RationalToFloat(s), "°");
    case 0x1B:  // GPSProcessingMethod
    case 0x1C:  // GPSAreaInformation
      return GetString(raw, settings, order);
    default:
      return std::string(s);
  }
}

std::optional<std::string> SetIntData(std::uint16_t tag, const std::string& text) {
  const std::string_view s = TrimControls(text);
  if (tag == 0x0002) return ByteCodes(s, ".");  // InteroperabilityVersion
  return std::string(s);
}

}  // namespace tapestra
