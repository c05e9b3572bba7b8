// LXQt's desktop is pcmanfm-qt, which takes the wallpaper on its command line and passes it
// to the running instance. It gets a picture of the whole desktop with the placement and the
// colour drawn in (PlanDesktopPicture says why), written beside our other files in the data
// folder under a fresh name each time: pcmanfm-qt ignores a file name it already shows.

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/desktop/DesktopBackends.h"
#include "platform/desktop/DesktopPicture.h"
#include "platform/desktop/session/SessionDesktop.h"
#include "platform/picture/PictureDecoder.h"

namespace tapestra {

namespace {

namespace fs = std::filesystem;

constexpr char kPicturePrefix[] = "_WallPaperDesktop-";

// What the drawings paint, clipped to the canvas.
std::vector<Rect> Painted(const std::vector<PictureDrawing>& drawings, const Rect& canvas) {
  std::vector<Rect> out;
  for (const PictureDrawing& d : drawings) {
    const Rect r = Intersect(canvas, d.tiled ? d.clip : Intersect(d.clip, d.picture));
    if (!r.empty()) out.push_back(r);
  }
  return out;
}

class LxqtDesktop : public SessionDesktop {
 public:
  bool setWallpaper(const std::string& path) override {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    const ScreenSize screen = SessionRootSize();
    if (screen.width <= 0 || screen.height <= 0) {
      return refuse("screen-unknown", "画面の大きさが分かりません。壁紙を設定できません");
    }
    std::vector<Rect> monitors;
    for (const Monitor& m : SessionMonitors()) monitors.push_back(m.geometry);
    Bitmap24 source;
    int w = 0, h = 0;
    if (!ReadPictureSize(path, w, h)) {
      LoadPicture(path, source);
      if (source.empty()) return false;
      w = source.width();
      h = source.height();
    }
    DesktopPicturePlan plan = PlanDesktopPicture(placement_, w, h, monitors, screen);
    if (plan.asIs) {
      // Already the whole desktop (the blurred-margin composition, say): no need to draw it.
      const std::optional<std::string> handed = HandOverFile(path);
      if (!handed || !launch(PcmanfmQtArgs(*handed))) return false;
      RemoveFreshPictures(kPicturePrefix, {});
      remember(Shown::Picture, {}, plan);
      return true;
    }
    if (source.empty()) {
      LoadPicture(path, source);
      if (source.empty()) return false;
      // Laid out by the pixels decoded, should they differ from what the header said.
      if (source.width() != w || source.height() != h) {
        plan = PlanDesktopPicture(placement_, source.width(), source.height(), monitors, screen);
      }
    }
    Bitmap24 canvas;
    if (!canvas.resize(screen.width, screen.height)) return false;
    canvas.fill(BlueOf(colour_), GreenOf(colour_), RedOf(colour_));
    {
      QImage view = BitmapView(canvas);
      const QImage picture = BitmapView(std::as_const(source));
      QPainter painter(&view);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      for (const PictureDrawing& d : plan.drawings) PaintDrawing(painter, picture, d);
    }
    if (!show(canvas)) return false;
    remember(Shown::Picture, std::move(canvas), plan);
    return true;
  }

  bool clearWallpaper() override {
    const ScreenSize screen = SessionRootSize();
    Bitmap24 canvas;
    if (!canvas.resize(screen.width, screen.height)) return false;
    canvas.fill(BlueOf(colour_), GreenOf(colour_), RedOf(colour_));
    if (!show(canvas)) return false;
    remember(Shown::Colour, {}, {});
    return true;
  }

  TColor backgroundColor() override { return colour_; }

  bool setBackgroundColor(TColor color) override {
    colour_ = color & 0xFFFFFF;
    switch (shown_) {
      case Shown::Unknown:
        // Whatever an earlier run left is not ours to repaint: the next picture takes it.
        return true;
      case Shown::Colour:
        return clearWallpaper();
      case Shown::Picture:
        break;
    }
    if (covered_ || canvas_.empty()) return true;  // the colour shows nowhere
    // The picture's pixels stay; only what they leave uncovered takes the new colour.
    Bitmap24 next;
    if (!next.resize(canvas_.width(), canvas_.height())) return false;
    next.fill(BlueOf(colour_), GreenOf(colour_), RedOf(colour_));
    for (const Rect& r : Painted(drawings_, {0, 0, canvas_.width(), canvas_.height()})) {
      for (int y = r.y; y < r.bottom(); ++y) {
        std::memcpy(next.row(y) + static_cast<std::size_t>(r.x) * 3,
                    canvas_.row(y) + static_cast<std::size_t>(r.x) * 3,
                    static_cast<std::size_t>(r.width) * 3);
      }
    }
    if (!show(next)) return false;
    canvas_ = std::move(next);
    return true;
  }

 private:
  enum class Shown { Unknown, Picture, Colour };

  void remember(Shown shown, Bitmap24 canvas, const DesktopPicturePlan& plan) {
    shown_ = shown;
    covered_ = plan.covered;
    drawings_ = plan.drawings;
    // Kept only where a new colour would show, to repaint it without decoding again.
    canvas_ = covered_ ? Bitmap24{} : std::move(canvas);
  }

  // Writes the picture under a fresh name and hands it over; the earlier ones go.
  bool show(const Bitmap24& canvas) {
    const std::vector<std::string> files = WriteFreshPictures({canvas}, kPicturePrefix);
    if (files.empty()) {
      return refuse("picture-write", "データフォルダーに壁紙の画像を書き込めません");
    }
    if (!launch(PcmanfmQtArgs(files.front()))) {
      std::error_code ec;
      fs::remove(files.front(), ec);
      return false;
    }
    RemoveFreshPictures(kPicturePrefix, files);
    return true;
  }

  bool launch(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    // Detached: when no desktop instance runs, pcmanfm-qt would become one and never end.
    if (QProcess::startDetached(QStringLiteral("pcmanfm-qt"), list)) return true;
    return refuse("pcmanfm-qt-missing", "pcmanfm-qt が見つかりません。壁紙を設定できません");
  }

  Shown shown_ = Shown::Unknown;
  bool covered_ = false;
  std::vector<PictureDrawing> drawings_;
  Bitmap24 canvas_;
};

}  // namespace

std::unique_ptr<Desktop> CreateLxqtDesktop() {
  return std::make_unique<LxqtDesktop>();
}

}  // namespace tapestra
