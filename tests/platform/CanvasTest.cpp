// The drawing surfaces: the QImage canvas's key colour, font heights and outlines, and the
// recording canvas's fixed metrics and lines.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <string>

#include "platform/canvas/QImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"

namespace tapestra {
namespace {

constexpr TColor kBlack = 0;
constexpr TColor kRed = 255;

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

TEST(QImageCanvasTest, KeyColourClearsWhenKeyedAndPaintsWhiteOtherwise) {
  EnsureApp();
  for (const bool keyed : {true, false}) {
    QImageCanvas canvas(20, 10, keyed);
    canvas.SetBrushColor(kBlack);
    canvas.FillRect(0, 0, 20, 10);
    canvas.SetBrushColor(kKeyColor);
    canvas.FillRect(5, 0, 20, 10);
    const QImage& image = canvas.Image();
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(2, 5), qRgba(0, 0, 0, 255)) << keyed;
    EXPECT_EQ(image.pixel(10, 5), keyed ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255)) << keyed;
    // Flattened, both look the same: white where nothing is drawn.
    EXPECT_EQ(canvas.FlattenedOverWhite().pixel(10, 5), qRgb(255, 255, 255)) << keyed;
  }
}

// Anti-aliased letters on the key colour must fade into transparency, not into white: no
// pixel of black text may carry any white.
TEST(QImageCanvasTest, KeyedTextHasNoWhiteFringe) {
  EnsureApp();
  QImageCanvas canvas(80, 30, true);
  canvas.SetBrushColor(kKeyColor);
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
  QImageCanvas canvas(10, 10, true);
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

TEST(QImageCanvasTest, PolygonOutlineIsOnePixelOfThePen) {
  EnsureApp();
  QImageCanvas canvas(16, 16, false);
  canvas.SetBrushColor(kRed);
  canvas.SetPenColor(kBlack);
  canvas.Polygon({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
  const QImage& image = canvas.Image();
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

TEST(QImageCanvasTest, OpaqueTextBackgroundUnlessItIsTheKey) {
  EnsureApp();
  for (const bool keyed : {true, false}) {
    QImageCanvas canvas(40, 30, keyed);
    canvas.SetBrushColor(kRed);
    canvas.FillRect(0, 0, 40, 30);
    canvas.SetBrushColor(kKeyColor);
    canvas.SetFont(Font(20));
    canvas.TextOut(0, 0, "  ");  // blanks: only the background could change anything
    EXPECT_EQ(canvas.Image().pixel(2, 5), keyed ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << keyed;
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
  EXPECT_EQ(canvas.Lines(),
            (std::vector<std::string>{
                "brush 255", "fill 0 0 100 50 brush=255", "font Courier 12 bold underline",
                "color 0", "text 3 4 \"15\" font=Courier 12 bold underline color=0 brush=255",
                "polygon 1,2 3,4 5,6 brush=255 pen=0"}));
  EXPECT_EQ(canvas.LinesStartingWith("text ").size(), 1u);
}

}  // namespace
}  // namespace tapestra
