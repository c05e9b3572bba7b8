// HEIC, AVIF, JPEG XL and WebP through the picture loader: found by their content whatever
// their name, turned upright as the file says, transparency over white, the first frame of an
// animation, stored thumbnails for previews, and damaged files given up quietly.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/picture/ExifOrientation.h"
#include "platform/picture/HeifReader.h"
#include "platform/picture/PictureDecoder.h"
#include "support/FormatFixtures.h"

namespace tapestra {
namespace {

using test::Bytes;
using test::TempDir;

constexpr int kW = 48, kH = 32;

Bitmap24 Turned(Bitmap24 bmp, int orientation) {
  TurnUpright(bmp, orientation);
  return bmp;
}

QImage ToQImage(const Bitmap24& bmp) {
  QImage img(bmp.width(), bmp.height(), QImage::Format_RGB32);
  for (int y = 0; y < bmp.height(); ++y) {
    for (int x = 0; x < bmp.width(); ++x) {
      const std::uint8_t* p = bmp.row(y) + 3 * x;
      img.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  }
  return img;
}

QImage Filled(int w, int h, QColor colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

Bitmap24 Solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Bitmap24 bmp;
  bmp.resize(w, h);
  bmp.fill(b, g, r);
  return bmp;
}

Bitmap24 Load(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string path = dir.file(name);
  test::WriteBytes(path, bytes);
  Bitmap24 bmp = test::Pattern(3, 3);  // must not survive a failure
  LoadPicture(path, bmp);
  return bmp;
}

struct FormatCase {
  const char* name;
  const char* fileName;  // the content decides, not the extension
  std::function<Bytes(const Bitmap24&, int orientation)> encode;
  double tolerance;  // mean difference per channel allowed by the codec
};

Bytes Heif(const Bitmap24& b, test::HeifCodec codec, int orientation) {
  test::HeifOptions options;
  options.codec = codec;
  options.orientation = orientation;
  return test::EncodeHeif(b, options);
}

const FormatCase kFormats[] = {
    {"heic", "phone.jpg",
     [](const Bitmap24& b, int o) { return Heif(b, test::HeifCodec::Hevc, o); }, 6},
    {"avif", "web.png", [](const Bitmap24& b, int o) { return Heif(b, test::HeifCodec::Av1, o); },
     6},
    {"jxl", "picture", [](const Bitmap24& b, int o) { return test::EncodeJxl(b, {o}); }, 0},
    {"webp", "debian.heic",
     [](const Bitmap24& b, int o) {
       return o == 1 ? test::EncodeWebp(ToQImage(b))
                     : test::WebpWithExif(ToQImage(b), test::ExifWithOrientation(o));
     },
     1},
};

class TodaysFormats : public ::testing::TestWithParam<std::tuple<FormatCase, int>> {};

// Every orientation, each of the four formats: decoded as the viewer is meant to see it, and
// the size read from the header alone agrees.
TEST_P(TodaysFormats, DecodeUprightAtTheirSize) {
  const auto& [format, orientation] = GetParam();
  TempDir dir;
  const Bitmap24 stored = test::Pattern(kW, kH);
  const Bytes bytes = format.encode(stored, orientation);
  ASSERT_FALSE(bytes.empty());
  const Bitmap24 expected = Turned(stored, orientation);
  const Bitmap24 bmp = Load(dir, format.fileName, bytes);
  ASSERT_EQ(bmp.width(), expected.width());
  ASSERT_EQ(bmp.height(), expected.height());
  EXPECT_LE(test::MeanDifference(bmp, expected), format.tolerance);
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPictureSize(dir.file(format.fileName), w, h));
  EXPECT_EQ(w, expected.width());
  EXPECT_EQ(h, expected.height());
}

INSTANTIATE_TEST_SUITE_P(Formats, TodaysFormats,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Range(1, 9)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "Orientation" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A damaged file of each kind is passed over like any unreadable picture: cut short, or with
// its middle overwritten. Nothing crashes or hangs, and the bitmap comes back empty.
TEST(TodaysFormats, DamagedFilesGiveNothing) {
  TempDir dir;
  const Bitmap24 picture = test::Pattern(kW, kH);
  for (const FormatCase& format : kFormats) {
    const Bytes whole = format.encode(picture, 1);
    ASSERT_FALSE(whole.empty()) << format.name;
    Bytes cut = whole;
    cut.resize(whole.size() * 2 / 3);
    EXPECT_TRUE(Load(dir, std::string("cut-") + format.name, cut).empty()) << format.name;
    Bytes headerOnly(whole.begin(), whole.begin() + 40);
    EXPECT_TRUE(Load(dir, std::string("head-") + format.name, headerOnly).empty()) << format.name;
  }
  // Garbage after each signature: sniffed as the format, refused by its reader.
  for (const FormatCase& format : kFormats) {
    Bytes bytes = format.encode(picture, 1);
    for (std::size_t i = 32; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    Bitmap24 bmp = Load(dir, std::string("garbage-") + format.name, bytes);
    // Some codecs conceal damage in the picture data; whatever comes back has the file's size.
    if (!bmp.empty()) {
      EXPECT_EQ(bmp.width() * bmp.height(), kW * kH) << format.name;
    }
  }
}

// A WebP or PNG cut off is told apart from a whole one before any desktop is handed it (one that
// decodes the file itself would show it grey or not at all); bytes after a PNG's end do not count.
TEST(TodaysFormats, CutWebpAndPngAreIncomplete) {
  TempDir dir;
  const QImage picture = ToQImage(test::Pattern(kW, kH));
  const Bytes webp = test::EncodeWebp(picture);
  Bytes png;
  {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    png.assign(encoded.begin(), encoded.end());
  }
  const auto cut = [](Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
  };
  Bytes trailed = png;
  trailed.insert(trailed.end(), 100, 0x55);
  struct Case {
    const char* name;
    Bytes bytes;
    bool complete;
  };
  const Case cases[] = {
      {"whole WebP", webp, true},
      {"WebP cut", cut(webp, webp.size() - 10), false},
      {"whole PNG", png, true},
      {"PNG with bytes after its end", trailed, true},
      {"PNG cut", cut(png, png.size() - 12), false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    test::WriteBytes(path, c.bytes);
    EXPECT_EQ(PictureDataComplete(path), c.complete) << c.name;
  }
}

TEST(TodaysFormats, TransparencyOverWhite) {
  TempDir dir;
  const Bitmap24 black = Solid(16, 16, 0, 0, 0);
  // Half-transparent black over white is mid grey.
  const Bitmap24 jxl = Load(dir, "a.jxl", test::EncodeJxl(black, {1, true}));
  ASSERT_FALSE(jxl.empty());
  EXPECT_NEAR(jxl.row(8)[0], 127, 2);
  test::HeifOptions heif;
  heif.halfTransparent = true;
  const Bitmap24 heic = Load(dir, "a.heic", test::EncodeHeif(black, heif));
  ASSERT_FALSE(heic.empty());
  EXPECT_NEAR(heic.row(8)[0], 127, 6);
}

// Animations show their first frame: red, before a blue one.
TEST(TodaysFormats, AnimationsGiveTheirFirstFrame) {
  TempDir dir;
  const Bitmap24 webp =
      Load(dir, "anim.webp", test::AnimatedWebp({Filled(8, 6, Qt::red), Filled(8, 6, Qt::blue)}));
  ASSERT_EQ(webp.width(), 8);
  EXPECT_NEAR(webp.row(3)[2], 255, 2);
  EXPECT_NEAR(webp.row(3)[0], 0, 2);

  // Two frames of 2 × 1 over a red and blue palette: red, blue, then blue, blue.
  const Bytes gif = {'G',  'I', 'F', '8', '9', 'a',  2,    0,    1,    0, 0x80, 0, 0,
                     0xFF, 0,   0,   0,   0,   0xFF, 0x2C, 0,    0,    0, 0,    2, 0,
                     1,    0,   0,   2,   2,   0x44, 0x0A, 0,    0x2C, 0, 0,    0, 0,
                     2,    0,   1,   0,   0,   2,    2,    0x4C, 0x0A, 0, 0x3B};
  const Bitmap24 first = Load(dir, "anim.gif", gif);
  ASSERT_EQ(first.width(), 2);
  EXPECT_EQ(first.row(0)[2], 255);

  // An AVIF animation keeps a still of its first frame beside the sequence (avifenc's way).
  if (std::system("command -v avifenc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no avifenc";
  ASSERT_TRUE(Filled(16, 16, Qt::red).save(QString::fromStdString(dir.file("f1.png"))));
  ASSERT_TRUE(Filled(16, 16, Qt::blue).save(QString::fromStdString(dir.file("f2.png"))));
  const std::string cmd = "avifenc '" + dir.file("f1.png") + "' '" + dir.file("f2.png") + "' '" +
                          dir.file("anim.avif") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Bitmap24 avif;
  LoadPicture(dir.file("anim.avif"), avif);
  ASSERT_EQ(avif.width(), 16);
  EXPECT_GT(avif.row(8)[2], 200);
  EXPECT_LT(avif.row(8)[0], 60);
}

// A preview takes the photo's stored thumbnail when it covers the box (green here, the photo
// itself red); the full picture and a larger box take the photo.
TEST(TodaysFormats, HeifPreviewUsesACoveringThumbnail) {
  TempDir dir;
  test::HeifOptions options;
  options.thumbnailSource = Solid(256, 192, 0, 255, 0);
  options.thumbnailSide = 64;
  const std::string path = dir.file("photo.heic");
  test::WriteBytes(path, test::EncodeHeif(Solid(256, 192, 0, 0, 255), options));
  Bitmap24 preview;
  LoadPictureScaled(path, 60, 60, preview);
  ASSERT_EQ(preview.width(), 60);
  ASSERT_EQ(preview.height(), 45);
  EXPECT_GT(preview.row(20)[1], 200);  // green: the thumbnail
  Bitmap24 larger;
  LoadPictureScaled(path, 128, 128, larger);
  ASSERT_EQ(larger.width(), 128);
  EXPECT_GT(larger.row(20)[2], 200);  // red: the photo, shrunk
  Bitmap24 full;
  LoadPicture(path, full);
  EXPECT_EQ(full.width(), 256);
  EXPECT_GT(full.row(20)[2], 200);
}

TEST(TodaysFormats, HeifExifBlockIsTheTiffStructure) {
  test::HeifOptions options;
  options.exif = test::ExifWithOrientation(1);
  const Bytes with = test::EncodeHeif(test::Pattern(16, 16), options);
  std::vector<std::uint8_t> tiff;
  ASSERT_TRUE(ReadHeifExif(with.data(), with.size(), tiff));
  EXPECT_EQ(tiff, options.exif);
  const Bytes without = test::EncodeHeif(test::Pattern(16, 16));
  EXPECT_FALSE(ReadHeifExif(without.data(), without.size(), tiff));
}

// Videos share the ISO media format with HEIF; only HEIF brands count.
TEST(TodaysFormats, HeifSignatureWantsHeifBrands) {
  const auto ftyp = [](const char* major, const char* compatible) {
    Bytes b = {0, 0, 0, 24, 'f', 't', 'y', 'p'};
    b.insert(b.end(), major, major + 4);
    b.insert(b.end(), {0, 0, 0, 0});
    b.insert(b.end(), compatible, compatible + 4);
    b.insert(b.end(), {'i', 's', 'o', 'm'});
    return b;
  };
  EXPECT_TRUE(HasHeifSignature(ftyp("heic", "mif1").data(), 24));
  EXPECT_TRUE(HasHeifSignature(ftyp("avis", "avif").data(), 24));
  EXPECT_TRUE(HasHeifSignature(ftyp("isom", "mif1").data(), 24));
  EXPECT_FALSE(HasHeifSignature(ftyp("isom", "mp42").data(), 24));
  EXPECT_FALSE(HasHeifSignature(ftyp("qt  ", "qt  ").data(), 24));
}

}  // namespace
}  // namespace tapestra
