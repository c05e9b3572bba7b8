// The drawing surfaces: the QImage canvas's colours, font heights and outlines, and the
// recording canvas's fixed metrics and lines.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <limits>
#include <string>

#include "platform/canvas/QImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"

namespace tapestra {
namespace {

constexpr TColor kBlack = 0;
constexpr TColor kRed = 255;
constexpr TColor kWhite = 0xFFFFFF;

// Fonts need a GUI application; the offscreen platform needs no display.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "canvas_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

FontSpec Font(int height) {
  return FontSpec{"DejaVu Sans", height};
}

// Every colour is painted as itself, white included (a white chosen by the user must not
// become a hole); only kSeeThrough clears.
TEST(QImageCanvasTest, EveryColourIsPaintedAndSeeThroughClears) {
  EnsureApp();
  struct Case {
    TColor color;
    QRgb pixel;
  };
  for (const Case& c : {Case{kBlack, qRgba(0, 0, 0, 255)}, Case{kWhite, qRgba(255, 255, 255, 255)},
                        Case{kRed, qRgba(255, 0, 0, 255)}, Case{kSeeThrough, qRgba(0, 0, 0, 0)}}) {
    QImageCanvas canvas(20, 10);
    canvas.SetBrushColor(kRed);
    canvas.FillRect(0, 0, 20, 10);
    canvas.SetBrushColor(c.color);
    canvas.FillRect(5, 0, 20, 10);
    const QImage& image = canvas.Image();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(2, 5), qRgba(255, 0, 0, 255)) << c.color;
    EXPECT_EQ(image.pixel(10, 5), c.pixel) << c.color;
  }
  EXPECT_EQ(QImageCanvas(4, 4).Image().pixel(1, 1), qRgba(0, 0, 0, 0)) << "starts empty";
}

// White letters and white outlines are opaque white; in kSeeThrough they erase.
TEST(QImageCanvasTest, WhiteTextAndOutlinesArePainted) {
  EnsureApp();
  const auto countOpaqueWhite = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == 0xFFFFFFFF;
    }
    return count;
  };
  QImageCanvas canvas(80, 30);
  canvas.SetBrushColor(kSeeThrough);
  canvas.SetFont(Font(24));
  canvas.SetFontColor(kWhite);
  canvas.TextOut(2, 2, "Wa8");
  EXPECT_GT(countOpaqueWhite(canvas.Image()), 20);

  QImageCanvas shapes(16, 16);
  shapes.SetBrushColor(kWhite);
  shapes.FrameRect(0, 0, 16, 16);
  shapes.SetBrushColor(kBlack);
  shapes.SetPenColor(kWhite);
  shapes.Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
  EXPECT_EQ(shapes.Image().pixel(0, 7), 0xFFFFFFFF) << "frame";
  EXPECT_EQ(shapes.Image().pixel(4, 8), 0xFFFFFFFF) << "outline";
  EXPECT_EQ(shapes.Image().pixel(8, 8), qRgb(0, 0, 0)) << "inside";

  shapes.SetPenColor(kSeeThrough);
  shapes.Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
  EXPECT_EQ(qAlpha(shapes.Image().pixel(4, 8)), 0) << "an outline in kSeeThrough erases";
}

// Anti-aliased letters on an empty canvas must fade into transparency, not into white: no
// pixel of black text may carry any white.
TEST(QImageCanvasTest, TextHasNoWhiteFringe) {
  EnsureApp();
  QImageCanvas canvas(80, 30);
  canvas.SetBrushColor(kSeeThrough);
  canvas.FillRect(0, 0, 80, 30);
  canvas.SetFont(Font(24));
  canvas.SetFontColor(kBlack);
  canvas.TextOut(2, 2, "Wa8");
  const QImage& image = canvas.Image();
  int inked = 0, partial = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      ++inked;
      if (qAlpha(p) < 255) ++partial;
      ASSERT_EQ(qRed(p) | qGreen(p) | qBlue(p), 0) << x << "," << y;
    }
  }
  EXPECT_GT(inked, 20);
  EXPECT_GT(partial, 0) << "text is anti-aliased";
}

TEST(QImageCanvasTest, FontHeightIsTheCellHeightAndNeverMore) {
  EnsureApp();
  QImageCanvas canvas(10, 10);
  int lastWidth = 0;
  for (const int height : {8, 13, 20, 31, 48}) {
    canvas.SetFont(Font(height));
    const TextSize size = canvas.TextExtent("0123");
    EXPECT_LE(size.height, height);
    EXPECT_GE(size.height, height - 2) << "the closest size from below";
    EXPECT_GT(size.width, lastWidth);
    lastWidth = size.width;
  }
  canvas.SetFont(Font(0));
  EXPECT_GT(canvas.TextExtent("0").height, 0) << "the platform's default size";
}

int CellHeight(const FontSpec& spec, int pixelSize) {
  QFont font(QString::fromStdString(spec.name));
  font.setPixelSize(pixelSize);
  font.setBold(spec.bold);
  return QFontMetrics(font).height();
}

// The fitted size is the largest whose cell fits, as a plain count from 1 up finds it.
TEST(QImageCanvasTest, PixelSizeIsTheLargestThatFits) {
  EnsureApp();
  for (const FontSpec& spec : {Font(0), FontSpec{"Courier", 0, true}}) {
    int reference = 1;
    for (int height = 1; height <= 120; ++height) {
      while (CellHeight(spec, reference + 1) <= height) ++reference;
      EXPECT_EQ(QImageCanvas::PixelSizeForHeight(spec, height), reference)
          << spec.name << " " << height;
    }
  }
}

// Hand-edited sizes ask for cells of any height, also where the height squared leaves an int
// and where the platform's metrics overflow or stop growing: the search ends with a size
// whose cell fits.
TEST(QImageCanvasTest, HugeHeightsEndWithAFittingSize) {
  EnsureApp();
  for (const int height : {20000, 46341, 100000, 5000000, std::numeric_limits<int>::max()}) {
    const int size = QImageCanvas::PixelSizeForHeight(Font(0), height);
    EXPECT_GE(size, 1000) << height;
    const int cell = CellHeight(Font(0), size);
    EXPECT_GT(cell, 0) << height;
    EXPECT_LE(cell, height) << height;
  }
}

TEST(QImageCanvasTest, PolygonOutlineIsOnePixelOfThePen) {
  EnsureApp();
  QImageCanvas canvas(16, 16);
  canvas.SetBrushColor(kRed);
  canvas.SetPenColor(kBlack);
  canvas.Polygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
  const QImage image = canvas.FlattenedOverWhite();
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), red = qRgb(255, 0, 0);
  struct Probe {
    int x, y;
    QRgb expected;
  };
  for (const Probe& p :
       {Probe{2, 7, black}, Probe{12, 7, black}, Probe{7, 2, black}, Probe{7, 12, black},
        Probe{1, 7, white}, Probe{13, 7, white}, Probe{7, 1, white}, Probe{7, 13, white},
        Probe{3, 7, red}, Probe{7, 11, red}}) {
    EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
  }
}

TEST(QImageCanvasTest, OpaqueTextBackgroundUnlessSeeThrough) {
  EnsureApp();
  for (const TColor brush : {kSeeThrough, kWhite}) {
    QImageCanvas canvas(40, 30);
    canvas.SetBrushColor(kRed);
    canvas.FillRect(0, 0, 40, 30);
    canvas.SetBrushColor(brush);
    canvas.SetFont(Font(20));
    canvas.TextOut(0, 0, "  ");  // blanks: only the background could change anything
    EXPECT_EQ(canvas.Image().pixel(2, 5),
              brush == kSeeThrough ? qRgb(255, 0, 0) : qRgb(255, 255, 255))
        << brush;
  }
}

TEST(RecordingCanvasTest, FixedMetrics) {
  struct Case {
    int height;
    const char* text;
    TextSize expected;
  };
  for (const Case& c :
       {Case{10, "Ab", {10, 10}}, Case{15, "OO", {15, 15}}, Case{15, "00x", {22, 15}},
        Case{10, "日本", {20, 10}}, Case{12, "JAN, 2021 (令和 3 年)", {126, 12}},
        Case{0, "WWW", {24, RecordingCanvas::kDefaultFontHeight}}}) {
    FontSpec font{"Courier", c.height};
    const TextSize size = RecordingCanvas::Measure(font, c.text);
    EXPECT_EQ(size.width, c.expected.width) << c.text;
    EXPECT_EQ(size.height, c.expected.height) << c.text;
  }
}

TEST(RecordingCanvasTest, RecordsCallsWithTheStateTheyUse) {
  RecordingCanvas canvas(100, 50);
  canvas.SetBrushColor(kRed);
  canvas.FillRect(0, 0, 100, 50);
  canvas.SetFont(FontSpec{"Courier", 12, true, false, true});
  canvas.SetFontColor(kBlack);
  canvas.TextOut(3, 4, "15");
  canvas.Polygon({{1, 2}, {3, 4}, {5, 6}});
  canvas.SetBrushColor(kSeeThrough);
  canvas.FillRect(1, 1, 2, 2);
  EXPECT_EQ(canvas.Lines(),
            (std::vector<std::string>{
                "brush 255", "fill 0 0 100 50 brush=255", "font Courier 12 bold underline",
                "color 0", "text 3 4 \"15\" font=Courier 12 bold underline color=0 brush=255",
                "polygon 1,2 3,4 5,6 brush=255 pen=0", "brush none", "fill 1 1 2 2 brush=none"}));
  EXPECT_EQ(canvas.LinesStartingWith("text ").size(), 1u);
}

}  // namespace
}  // namespace tapestra
