// See-through pictures composed: Qt's readers are the ones that keep transparency.

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "imaging/Composer.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/picture/PictureDecoder.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

// See-through parts of a picture show the background colour in a composition too, as they do
// around a picture the desktop is handed; the colour of its corners, in the modes that take
// it, is still judged over white.
TEST(ComposerTransparency, SeeThroughPixelsShowTheBackgroundColour) {
  test::TempDir temp;
  Settings settings;
  settings.OriginalFile = temp.file("_WallPaper.bmp");
  RecordingDesktop desktop({64, 48});
  WallpaperComposer composer(settings, desktop);
  // Smaller than the screen, so that style 9 composes a tile rather than handing the file over.
  QImage image(20, 15, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const std::string png = temp.file("clear.png");
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  settings.BackgroundColor = MakeColor(10, 20, 200);
  for (const int style : {6, 9}) {
    settings.WallpaperStyleNo = static_cast<std::uint8_t>(style);
    settings.WallPaperStyle = WallPaperStyleFor(style);
    ASSERT_TRUE(composer.ChangeWallpaper(png)) << style;
    Bitmap24 out;
    LoadPicture(settings.OriginalFile, out);
    ASSERT_FALSE(out.empty());
    const std::uint8_t* p = out.row(out.height() / 2) + 3 * (out.width() / 2);
    EXPECT_EQ(MakeColor(p[2], p[1], p[0]), settings.BackgroundColor) << style;
  }
  settings.BackgroundSingle = false;
  settings.BackgroundBright = true;
  settings.WallpaperStyleNo = 6;
  settings.WallPaperStyle = WallPaperStyleFor(6);
  ASSERT_TRUE(composer.ChangeWallpaper(png));
  EXPECT_EQ(settings.BackgroundColor, 0xFFFFFF);
  Bitmap24 out;
  LoadPicture(settings.OriginalFile, out);
  EXPECT_EQ(out.row(24)[3 * 32], 255);
}

}  // namespace
}  // namespace tapestra
