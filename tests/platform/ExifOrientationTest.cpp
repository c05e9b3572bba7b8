// Photos upright: the orientation read from a JPEG's Exif segment, the eight ways of turning a
// picture, and the decoder front giving upright pictures and sizes.

#include <gtest/gtest.h>

#include <string>

#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoder.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"

namespace tapestra {
namespace {

using namespace std::string_literals;
using test::Bytes;
using test::Ifd;
using test::TiffWriter;

// ---- Reference turns: mirror and quarter turn, composed as the orientations are described ---

Bitmap24 MirrorLeftRight(const Bitmap24& s) {
  Bitmap24 d;
  d.resize(s.width(), s.height());
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      std::copy_n(s.row(y) + 3 * (s.width() - 1 - x), 3, d.row(y) + 3 * x);
    }
  }
  return d;
}

Bitmap24 QuarterClockwise(const Bitmap24& s) {
  Bitmap24 d;
  d.resize(s.height(), s.width());
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      // The stored left column becomes the top row, read from bottom to top.
      std::copy_n(s.row(y) + 3 * x, 3, d.row(x) + 3 * (s.height() - 1 - y));
    }
  }
  return d;
}

Bitmap24 Turns(Bitmap24 b, int quarters) {
  for (int i = 0; i < quarters; ++i) b = QuarterClockwise(b);
  return b;
}

// 2 mirror; 3 half turn; 4 mirror and half turn; 5 mirror and three quarters; 6 a quarter;
// 7 mirror and a quarter; 8 three quarters (all clockwise).
Bitmap24 Reference(const Bitmap24& stored, int orientation) {
  static const int kQuarters[9] = {0, 0, 0, 2, 2, 3, 1, 1, 3};
  static const bool kMirror[9] = {false, false, true, false, true, true, false, true, false};
  return Turns(kMirror[orientation] ? MirrorLeftRight(stored) : stored, kQuarters[orientation]);
}

TEST(TurnUpright, EachOrientationTurnsAsDescribed) {
  // Odd sizes and more than one tile, so that no edge goes unchecked.
  for (const auto& [w, h] : {std::pair{3, 2}, std::pair{130, 67}}) {
    const Bitmap24 stored = test::Pattern(w, h, 7);
    for (int orientation = 1; orientation <= 8; ++orientation) {
      Bitmap24 bmp = stored;
      ASSERT_TRUE(TurnUpright(bmp, orientation));
      EXPECT_TRUE(bmp == Reference(stored, orientation)) << orientation << " " << w;
    }
    for (int other : {0, 9, -1}) {
      Bitmap24 bmp = stored;
      EXPECT_TRUE(TurnUpright(bmp, other));
      EXPECT_TRUE(bmp == stored);
    }
  }
}

// ---- Reading the orientation -----------------------------------------------------------------

Bytes Soi() {
  return {0xFF, 0xD8};
}

Bytes ExifWithOrientation(bool bigEndian, std::uint32_t value, std::uint16_t type = test::kShort) {
  TiffWriter w(bigEndian);
  const Ifd ifd0{{w.Ascii(0x010F, "Maker"),
                  type == test::kLong ? w.Longs(0x0112, {value}) : w.Shorts(0x0112, {value})}};
  return test::ExifSegment(w.Build(ifd0));
}

TEST(ReadJpegOrientation, FromTheFirstExifSegment) {
  const Bytes sos = test::Segment(0xFFDA, {1, 1, 0, 0, 0x3F, 0});
  const Bytes xmp = test::Segment(0xFFE1, test::Str("http://ns.adobe.com/xap/1.0/\0<x/>"s));
  const Bytes app0 = test::Segment(0xFFE0, test::Str("JFIF\0\1\1\0\0\1\0\1\0\0"s));
  Bytes cut = test::Cat({Soi(), ExifWithOrientation(false, 6)});
  cut.resize(cut.size() - 14);  // into the orientation entry
  const struct {
    const char* name;
    Bytes file;
    int expected;
  } cases[] = {
      {"LittleEndian", test::Cat({Soi(), app0, ExifWithOrientation(false, 6), sos}), 6},
      {"BigEndian", test::Cat({Soi(), ExifWithOrientation(true, 8), sos}), 8},
      {"AsLong", test::Cat({Soi(), ExifWithOrientation(true, 3, test::kLong), sos}), 3},
      {"BehindXmpAndFill", test::Cat({Soi(), xmp, {0xFF}, ExifWithOrientation(false, 5)}), 5},
      {"OutOfRange", test::Cat({Soi(), ExifWithOrientation(false, 9), sos}), 1},
      {"None", test::Cat({Soi(), app0, sos}), 1},
      {"BehindTheScan", test::Cat({Soi(), sos, ExifWithOrientation(false, 6)}), 1},
      {"CutBeforeTheTag", cut, 1},
      {"NotJpeg", test::Str("II*\0"s), 1},
      {"Empty", {}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadJpegOrientation(c.file.data(), c.file.size()), c.expected) << c.name;
  }
}

// ---- The decoder front -----------------------------------------------------------------------

class UprightPhotos : public testing::TestWithParam<int> {
 protected:
  // The same compressed picture without and with an Exif segment.
  UprightPhotos() : jpeg_(test::CompressJpeg(test::Pattern(64, 48))) {
    plain_ = temp_.write("plain.jpg", std::string(jpeg_.begin(), jpeg_.end())).string();
    const test::CameraExif camera(GetParam() % 2 == 0, {}, static_cast<std::uint16_t>(GetParam()));
    const Bytes photo = test::InsertAfterSoi(jpeg_, test::ExifSegment(camera.tiff()));
    photo_ = temp_.write("photo.jpg", std::string(photo.begin(), photo.end())).string();
  }
  Bytes jpeg_;
  test::TempDir temp_;
  std::string plain_, photo_;
};

TEST_P(UprightPhotos, LoadedSizedAndPreviewedUpright) {
  const int orientation = GetParam();
  const bool turned = orientation >= 5;
  Bitmap24 stored, upright;
  LoadPicture(plain_, stored);
  LoadPicture(photo_, upright);
  ASSERT_FALSE(stored.empty());
  EXPECT_TRUE(upright == Reference(stored, orientation));

  int w = 0, h = 0;
  ASSERT_TRUE(ReadPictureSize(photo_, w, h));
  EXPECT_EQ(w, turned ? 48 : 64);
  EXPECT_EQ(h, turned ? 64 : 48);

  // A preview at a DCT scale fitted into the box the right way round.
  Bitmap24 small;
  LoadPictureScaled(photo_, turned ? 12 : 16, turned ? 16 : 12, small);
  EXPECT_EQ(small.width(), turned ? 12 : 16);
  EXPECT_EQ(small.height(), turned ? 16 : 12);

  // Decoding in bands gives the pixels as stored: a turned photo is left to LoadPicture.
  JpegBandDecoder bands;
  EXPECT_EQ(bands.open(photo_), orientation == 1);
}

INSTANTIATE_TEST_SUITE_P(Orientations, UprightPhotos, testing::Range(1, 9));

}  // namespace
}  // namespace tapestra
