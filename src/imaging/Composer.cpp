#include "imaging/Composer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "imaging/ColorAnalysis.h"
#include "imaging/ComposerPipeline.h"
#include "imaging/VCLImageUtils.h"
#include "platform/desktop/DesktopHandOver.h"
#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/FileBytes.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

namespace {

constexpr int kBlurZone = 3;
constexpr int kMarginContrast = -10;

// Tile counts round up only from a fraction of 0.7, so a tile never shrinks the picture by
// more than 30 percent: 2.69 gives 2, 2.7 gives 3.
std::int32_t RoundUp(double X) {
  return X >= 0 ? static_cast<std::int32_t>(X + 0.3) : static_cast<std::int32_t>(X - 0.3);
}

// Sizes handed to BmpResize must be whole pixels that fit an int; anything else (a side
// rounding to 0, an absurd ratio) refuses the composition.
bool UsableSide(double v) {
  return v >= 1 && v <= Bitmap24::kMaxPixels;
}

// Draws src into dst with its top-left corner at (x, y), pixel for pixel, clipped.
void Paste(const Bitmap24& src, Bitmap24& dst, int x, int y) {
  const int x0 = std::max(0, x), x1 = std::min(dst.width(), x + src.width());
  const int y0 = std::max(0, y), y1 = std::min(dst.height(), y + src.height());
  if (x0 >= x1) return;
  for (int row = y0; row < y1; ++row) {
    std::copy_n(src.row(row - y) + 3 * static_cast<std::size_t>(x0 - x),
                3 * static_cast<std::size_t>(x1 - x0),
                dst.row(row) + 3 * static_cast<std::size_t>(x0));
  }
}

bool FileExists(const std::string& fileName) {
  std::error_code ec;
  const auto status = std::filesystem::status(Utf8Path(fileName), ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Collects one monitor's share of a change of several monitors: the composer sees a desktop
// of that one monitor and its calls are kept instead of reaching the real desktop.
class MonitorShare : public Desktop {
 public:
  MonitorShare(Monitor monitor, TColor colour) {
    share_.monitor = std::move(monitor);
    share_.background = colour;
  }

 protected:
  std::vector<Monitor> readMonitors() override { return {share_.monitor}; }

 public:
  bool setPlacement(int wallpaperStyle, int tileWallpaper, int, int) override {
    share_.wallpaperStyle = wallpaperStyle;
    share_.tileWallpaper = tileWallpaper;
    return true;
  }
  bool setWallpaper(const std::string& path) override {
    share_.file = path;
    return true;
  }
  bool clearWallpaper() override {
    share_.file.clear();
    return true;
  }
  bool setMonitorWallpapers(const std::vector<MonitorWallpaper>&, const std::string&) override {
    return false;
  }
  TColor backgroundColor() override { return share_.background; }
  bool setBackgroundColor(TColor color) override {
    share_.background = color & 0xFFFFFF;
    return true;
  }
  const MonitorWallpaper& share() const { return share_; }

 private:
  MonitorWallpaper share_;
};

// "_WallPaper.bmp" → "_WallPaper.<n>.bmp": each monitor's composition keeps its own file.
std::string MonitorFile(const std::string& composed, std::size_t n) {
  std::filesystem::path p = Utf8Path(composed);
  p.replace_extension("." + std::to_string(n) + PathUtf8(p.extension()));
  return PathUtf8(p);
}

// Composed styles: the picture is made for the screen's size, so another size gets another
// picture.
bool IsComposedStyle(int styleNo) {
  return styleNo == WPS_StretchBlur || styleNo == WPS_Auto1 || styleNo == WPS_Auto2 ||
         styleNo == WPS_Auto3;
}

}  // namespace

bool PlanStretchBlur(int width, int height, int screenWidth, int screenHeight,
                     StretchBlurGeometry& plan) {
  if (width < 1 || height < 1 || screenWidth < 1 || screenHeight < 1) return false;
  const double r = std::max(static_cast<double>(width) / screenWidth,
                            static_cast<double>(height) / screenHeight);
  const double fw = width / r, fh = height / r;
  if (!UsableSide(fw + 0.5) || !UsableSide(fh + 0.5)) return false;
  plan.screenWidth = screenWidth;
  plan.screenHeight = screenHeight;
  plan.fitWidth = Roundoff(fw);
  plan.fitHeight = Roundoff(fh);
  plan.x = Roundoff((screenWidth - plan.fitWidth) / 2.0);
  plan.y = Roundoff((screenHeight - plan.fitHeight) / 2.0);
  return true;
}

bool PlanStretchTile(int width, int height, int screenWidth, int screenHeight,
                     StretchTileGeometry& plan) {
  if (width < 1 || height < 1 || screenWidth < 1 || screenHeight < 1) return false;
  double ow = width, oh = height;
  double r = std::max(ow / screenWidth, oh / screenHeight);
  if (r > 1) {
    if (!UsableSide(ow / r + 0.5) || !UsableSide(oh / r + 0.5)) return false;
    ow = Roundoff(ow / r);
    oh = Roundoff(oh / r);
  }
  const std::int32_t nw = RoundUp(screenWidth / ow);
  const std::int32_t nh = RoundUp(screenHeight / oh);
  if (nw < 1 || nh < 1) return false;
  const double tw = std::ceil(static_cast<double>(screenWidth) / nw);
  const double th = std::ceil(static_cast<double>(screenHeight) / nh);
  r = std::max(ow / tw, oh / th);
  if (!UsableSide(ow / r + 0.5) || !UsableSide(oh / r + 0.5)) return false;
  plan.tileWidth = static_cast<int>(tw);
  plan.tileHeight = static_cast<int>(th);
  plan.fitWidth = Roundoff(ow / r);
  plan.fitHeight = Roundoff(oh / r);
  plan.x = Roundoff((tw - plan.fitWidth) / 2);
  plan.y = Roundoff((th - plan.fitHeight) / 2);
  return true;
}

bool WallpaperComposer::StretchBlur(Bitmap24& BMP) {
  return StretchBlurOnScreen(BMP, desktop_.screenSize());
}

bool WallpaperComposer::StretchTile(Bitmap24& BMP) {
  return StretchTileOnScreen(BMP, desktop_.screenSize());
}

bool WallpaperComposer::StretchBlurOnScreen(Bitmap24& BMP, ScreenSize screen) {
  StretchBlurGeometry plan;
  if (!PlanStretchBlur(BMP.width(), BMP.height(), screen.width, screen.height, plan)) return false;
  if (fastPipeline_) {
    Bitmap24 out;
    if (ComposeStretchBlurFromBitmap(BMP, screen.width, screen.height, settings_.ResizeMode, out)) {
      BMP = std::move(out);
      return true;
    }
  }
  Bitmap24 copy = BmpClone(BMP);
  if (!BmpResize(copy, plan.fitWidth, plan.fitHeight, settings_.ResizeMode)) return false;
  Bitmap24 background = BmpClone(BMP);
  if (!BmpResize(background, screen.width, screen.height, settings_.ResizeMode)) return false;
  GaussianBlur(background, kBlurZone);
  Contrast(background, kMarginContrast);
  Paste(copy, background, plan.x, plan.y);
  BMP = std::move(background);
  return true;
}

bool WallpaperComposer::StretchTileOnScreen(Bitmap24& BMP, ScreenSize screen) {
  StretchTileGeometry plan;
  if (!PlanStretchTile(BMP.width(), BMP.height(), screen.width, screen.height, plan)) return false;
  Bitmap24 copy = BmpClone(BMP);
  if (!BmpResize(copy, plan.fitWidth, plan.fitHeight, settings_.ResizeMode)) return false;
  Bitmap24 tile;
  if (!tile.resize(plan.tileWidth, plan.tileHeight)) return false;
  const TColor c = settings_.BackgroundColor;
  tile.fill(BlueOf(c), GreenOf(c), RedOf(c));
  Paste(copy, tile, plan.x, plan.y);
  BMP = std::move(tile);
  return true;
}

bool WallpaperComposer::ChangeWallpaperStyle(std::int32_t WallPaperStyle, std::int32_t nX,
                                             std::int32_t nY) {
  return desktop_.setPlacement(WallPaperStyle / 10, WallPaperStyle % 10, nX, nY);
}

TColor WallpaperComposer::GetBackground() {
  return desktop_.backgroundColor();
}

bool WallpaperComposer::ChangeBackground(TColor BGColor) {
  return desktop_.setBackgroundColor(BGColor);
}

bool WallpaperComposer::ColourFromPicture() const {
  return settings_.BackgroundBright || settings_.BackgroundDark || settings_.BackgroundAverage;
}

// A picture that cannot be decoded has no corners: the desktop keeps its colour rather than
// turning white (the colour analysis reads missing pixels as white).
void WallpaperComposer::TakeBackgroundFromPicture(const Bitmap24& bmp) {
  if (bmp.empty()) return;
  if (settings_.BackgroundBright) {
    settings_.BackgroundColor = GetBrightColor(bmp);
  } else if (settings_.BackgroundDark) {
    settings_.BackgroundColor = GetDarkColor(bmp);
  } else if (settings_.BackgroundAverage) {
    settings_.BackgroundColor = GetAverageColor(bmp);
  } else {
    return;
  }
  ChangeBackground(settings_.BackgroundColor);
}

// A composition that cannot be saved is not handed over: the desktop would show a stale
// or half-written file.
bool WallpaperComposer::SaveAndSet(const Bitmap24& bmp) {
  if (!SaveBmp24(bmp, settings_.OriginalFile)) return false;
  handedFile_ = settings_.OriginalFile;
  return desktop_.setWallpaper(settings_.OriginalFile);
}

bool WallpaperComposer::HandOverFile(const std::string& FileName, const Bitmap24& bmp) {
  FileBytes head;
  constexpr std::uint64_t kHeadBytes = 64 * 1024;
  handedFile_ = FileName;
  if (!ReadFileBytes(FileName, kHeadBytes, head)) return desktop_.setWallpaper(FileName);
  // Not every desktop reads HEIC, AVIF, JPEG XL or WebP: those go over as a decoded copy, as a
  // photo stored sideways does.
  const bool copyOnly = DesktopsMayNotRead(head.data.get(), head.size);
  if (!copyOnly && ReadJpegOrientation(head.data.get(), head.size) == 1) {
    return desktop_.setWallpaper(FileName);
  }
  if (!bmp.empty()) return SaveAndSet(bmp);
  if (Cancelled()) return false;
  Bitmap24 upright;
  LoadPicture(FileName, upright);
  if (upright.empty()) return !copyOnly && desktop_.setWallpaper(FileName);
  return SaveAndSet(upright);
}

bool WallpaperComposer::ChangeWallpaper(const std::string& FileName) {
  undecodable_ = false;
  if (FileName.empty()) return desktop_.clearWallpaper();
  if (!FileExists(FileName)) return false;
  if (sweeps_ && ComposesPerMonitor(InReadingOrder(desktop_.monitors()))) {
    return ChangeWallpapers({FileName});
  }
  const bool changed = ChangeOnScreen(FileName);
  if (sweeps_) SweepAfterChange({});
  return changed;
}

bool WallpaperComposer::ComposesPerMonitor(const std::vector<Monitor>& monitors) const {
  if (!IsComposedStyle(settings_.WallpaperStyleNo) || monitors.size() < 2 ||
      !desktop_.showsPicturePerMonitor()) {
    return false;
  }
  const Monitor* primary = PrimaryMonitor(monitors);
  return std::any_of(monitors.begin(), monitors.end(),
                     [primary](const Monitor& m) { return m.pixels != primary->pixels; });
}

void WallpaperComposer::DecodeForComposition(const std::string& FileName, Bitmap24& bmp,
                                             bool decoded) {
  // Decoded over white for the colour of its corners: a picture that can be see-through is
  // decoded again over the colour it gave.
  if (decoded && (bmp.empty() || PictureIsOpaque(FileName))) return;
  if (Cancelled()) {
    bmp.clear();
    return;
  }
  LoadPicture(FileName, bmp, settings_.BackgroundColor);
  if (bmp.empty()) undecodable_ = true;
}

bool WallpaperComposer::ChangeOnScreen(const std::string& FileName) {
  const ScreenSize screen = desktop_.screenSize();
  const int styleNo = settings_.WallpaperStyleNo;
  const bool blurStyle = styleNo == WPS_StretchBlur;

  // The blurred-margin style of a JPEG: composed while decoding; the corners for the colour
  // come out of the same decoding. Desktop calls follow in their usual order afterwards.
  if (blurStyle && fastPipeline_) {
    Bitmap24 out, corners;
    if (ComposeStretchBlurFromJpeg(FileName, screen.width, screen.height, settings_.ResizeMode, out,
                                   ColourFromPicture() ? &corners : nullptr, cancel_)) {
      TakeBackgroundFromPicture(corners);
      ChangeWallpaperStyle(settings_.WallPaperStyle, 0, 0);
      return SaveAndSet(out);
    }
    if (Cancelled()) return false;
  }

  // One decoding serves the colour and the composition. Styles 0 to 5 need pixels only for
  // the colour; they decode the whole picture, since a reduced decoding has other corners.
  Bitmap24 bmp;
  bool decoded = false;
  if (ColourFromPicture() && !Cancelled()) {
    LoadPicture(FileName, bmp);
    decoded = true;
    TakeBackgroundFromPicture(bmp);
  }

  if (styleNo == WPS_Auto1 || styleNo == WPS_Auto2 || styleNo == WPS_Auto3) {
    return AutomaticStyle(FileName, bmp, decoded);
  }

  ChangeWallpaperStyle(settings_.WallPaperStyle, 0, 0);
  if (!blurStyle) return HandOverFile(FileName, bmp);

  DecodeForComposition(FileName, bmp, decoded);
  if (bmp.empty()) {
    undecodable_ = true;
    return false;
  }
  if (!StretchBlurOnScreen(bmp, screen)) return false;
  return SaveAndSet(bmp);
}

std::optional<MonitorWallpaper> WallpaperComposer::ComposeForMonitor(const Monitor& monitor,
                                                                     std::size_t index,
                                                                     const std::string& file,
                                                                     TColor colour, Settings& own) {
  own = settings_;
  own.OriginalFile = MonitorFile(settings_.OriginalFile, index + 1);
  MonitorShare share(monitor, colour);
  WallpaperComposer composer(own, share);
  composer.setFastPipeline(fastPipeline_);
  composer.setCancel(cancel_);
  composer.sweeps_ = false;
  const bool made = composer.ChangeWallpaper(file);
  undecodable_ = undecodable_ || composer.undecodable_;
  if (!made) return std::nullopt;
  return share.share();
}

bool WallpaperComposer::ChangeWallpapers(const std::vector<std::string>& files) {
  undecodable_ = false;
  const std::vector<Monitor> monitors = InReadingOrder(desktop_.monitors());
  if (files.empty()) return false;
  if (monitors.size() < 2) return ChangeWallpaper(files.front());
  const Monitor* primary = PrimaryMonitor(monitors);
  const TColor colour = desktop_.backgroundColor();
  std::vector<MonitorWallpaper> shares;
  // What each monitor's change left in its settings: the colour and placement it chose.
  std::vector<std::pair<TColor, std::uint8_t>> chosen;
  std::vector<std::string> inUse;
  TColor primaryColour = settings_.BackgroundColor;
  std::uint8_t primaryStyle = settings_.WallPaperStyle;
  bool anyShown = false;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::string& file = files[i % files.size()];
    // The same picture for a monitor of the same size: the composition made already.
    std::size_t same = 0;
    while (same < shares.size() &&
           (shares[same].file.empty() || files[same % files.size()] != file ||
            shares[same].monitor.pixels != monitors[i].pixels)) {
      ++same;
    }
    Settings own = settings_;
    std::optional<MonitorWallpaper> share;
    if (same < shares.size()) {
      share = shares[same];
      share->monitor = monitors[i];
      std::tie(own.BackgroundColor, own.WallPaperStyle) = chosen[same];
    } else {
      share = ComposeForMonitor(monitors[i], i, file, colour, own);
    }
    // A picture that cannot be made for this monitor (too narrow to fit it, say) leaves it
    // its colour; the others still change.
    if (!share) share = MonitorWallpaper{monitors[i], "", 0, 0, colour};
    if (!share->file.empty()) {
      anyShown = true;
      inUse.push_back(share->file);
    }
    if (&monitors[i] == primary && !share->file.empty()) {
      primaryColour = own.BackgroundColor;
      primaryStyle = own.WallPaperStyle;
      handedFile_ = share->file;
    }
    shares.push_back(std::move(*share));
    chosen.emplace_back(own.BackgroundColor, own.WallPaperStyle);
  }
  if (!anyShown) return false;
  undecodable_ = false;
  settings_.BackgroundColor = primaryColour;
  settings_.WallPaperStyle = primaryStyle;
  const bool changed = desktop_.setMonitorWallpapers(shares, settings_.OriginalFile);
  if (sweeps_) SweepAfterChange(inUse);
  return changed;
}

void WallpaperComposer::SweepLeftovers() {
  std::vector<std::string> shown;
  for (std::size_t n = 1; n <= desktop_.monitors().size(); ++n) {
    shown.push_back(MonitorFile(settings_.OriginalFile, n));
  }
  SweepAfterChange(shown);
}

void WallpaperComposer::SweepAfterChange(const std::vector<std::string>& inUse) {
  namespace fs = std::filesystem;
  const fs::path original = Utf8Path(settings_.OriginalFile);
  const std::string stem = PathUtf8(original.stem());
  const std::string extension = PathUtf8(original.extension());
  std::error_code ec;
  const fs::path folder = original.parent_path().empty() ? fs::path(".") : original.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const ComposedName kind =
        ClassifyComposedName(PathUtf8(it->path().filename()), stem, extension);
    if (kind == ComposedName::Other || kind == ComposedName::Composed) continue;
    // By name: the folder is the same, its spelling in the paths may not be.
    const auto sameName = [&it](const std::string& used) {
      return Utf8Path(used).filename() == it->path().filename();
    };
    if (kind == ComposedName::MonitorFile && std::any_of(inUse.begin(), inUse.end(), sameName)) {
      continue;
    }
    std::error_code typeError;
    if (it->symlink_status(typeError).type() == fs::file_type::regular) {
      fs::remove(it->path(), typeError);
    }
  }
}

ChangeKey WallpaperComposer::KeyFor(const std::vector<std::string>& files, bool perMonitor) {
  ChangeKey key;
  key.files = files;
  key.perMonitor = perMonitor;
  for (const std::string& file : files) key.stamps.push_back(StampOf(file));
  key.monitors = desktop_.monitors();
  key.picturePerMonitor = desktop_.showsPicturePerMonitor();
  if (key.monitors.size() > 1) key.desktopColour = desktop_.backgroundColor();
  key.styleNo = settings_.WallpaperStyleNo;
  key.wallPaperStyle = settings_.WallPaperStyle;
  key.resizeMode = settings_.ResizeMode;
  key.backgroundSingle = settings_.BackgroundSingle;
  key.backgroundBright = settings_.BackgroundBright;
  key.backgroundDark = settings_.BackgroundDark;
  key.backgroundAverage = settings_.BackgroundAverage;
  key.backgroundColor = settings_.BackgroundColor;
  key.composedFile = settings_.OriginalFile;
  key.fastPipeline = fastPipeline_;
  return key;
}

std::optional<bool> WallpaperComposer::ShowPrepared(const PreparedChange& prepared) {
  namespace fs = std::filesystem;
  undecodable_ = false;
  const fs::path folder = Utf8Path(prepared.folder);
  const fs::path home = Utf8Path(settings_.OriginalFile).parent_path();
  const auto finalName = [&](const std::string& path) {
    const fs::path p = Utf8Path(path);
    return p.parent_path() == folder ? PathUtf8(home / p.filename()) : path;
  };
  // Each composition is renamed into place just before the call that hands it over, as the
  // change would have written it there: a colour set before still repaints the old picture.
  std::vector<std::string> placed;
  const auto place = [&](const std::string& path) -> std::optional<std::string> {
    const std::string to = finalName(path);
    if (to == path || std::find(placed.begin(), placed.end(), to) != placed.end()) return to;
    std::error_code ec;
    fs::rename(Utf8Path(path), Utf8Path(to), ec);
    if (ec) return std::nullopt;
    placed.push_back(to);
    return to;
  };
  bool result = false;
  std::vector<std::string> inUse;
  for (const DesktopCall& call : prepared.calls) {
    switch (call.kind) {
      case DesktopCall::Kind::Placement:
        desktop_.setPlacement(call.wallpaperStyle, call.tileWallpaper, call.originX, call.originY);
        break;
      case DesktopCall::Kind::Background:
        desktop_.setBackgroundColor(call.colour);
        break;
      case DesktopCall::Kind::Clear:
        result = desktop_.clearWallpaper();
        break;
      case DesktopCall::Kind::Wallpaper: {
        const auto path = place(call.path);
        if (!path) return std::nullopt;
        result = desktop_.setWallpaper(*path);
        break;
      }
      case DesktopCall::Kind::MonitorWallpapers: {
        std::vector<MonitorWallpaper> shares = call.monitors;
        for (MonitorWallpaper& share : shares) {
          if (share.file.empty()) continue;
          const auto path = place(share.file);
          if (!path) return std::nullopt;
          share.file = *path;
          inUse.push_back(share.file);
        }
        result = desktop_.setMonitorWallpapers(shares, finalName(call.path));
        break;
      }
    }
  }
  settings_.BackgroundColor = prepared.backgroundColor;
  settings_.WallPaperStyle = prepared.wallPaperStyle;
  handedFile_ = finalName(prepared.handedFile);
  if (sweeps_) SweepAfterChange(inUse);
  return result;
}

std::optional<ChangeResult> WallpaperComposer::WhyNotShowable(const std::string& FileName) {
  if (!FileExists(FileName)) return ChangeResult::Missing;
  int width = 0, height = 0;
  // A JPEG cut off is passed over in every style: composed ones cannot decode it, and a desktop
  // handed it would show it half grey or not at all.
  if (!ReadPictureSize(FileName, width, height) || !PictureDataComplete(FileName)) {
    return ChangeResult::Unreadable;
  }
  return std::nullopt;
}

ChangeResult WallpaperComposer::ChangeWallpaperIfReadable(const std::string& FileName) {
  if (const auto why = WhyNotShowable(FileName)) return *why;
  if (ChangeWallpaper(FileName)) return ChangeResult::Changed;
  if (undecodable_) return ChangeResult::Unreadable;
  // A desktop that decodes the file itself (the bare X11 root) fails on a damaged one whose
  // header reads well: that is the picture's fault, to be passed over, not the desktop's.
  Bitmap24 probe;
  LoadPicture(FileName, probe);
  if (!probe.empty()) return ChangeResult::Refused;
  desktop_.takeRefusal();
  return ChangeResult::Unreadable;
}

bool WallpaperComposer::AutomaticStyle(const std::string& FileName, Bitmap24& bmp, bool decoded) {
  const ScreenSize screen = desktop_.screenSize();
  DecodeForComposition(FileName, bmp, decoded);
  if (bmp.empty()) {
    undecodable_ = true;
    return false;
  }
  if (screen.width < 1 || screen.height < 1) return false;
  const int styleNo = settings_.WallpaperStyleNo;
  const int W = bmp.width(), H = bmp.height();
  const int SW = screen.width, SH = screen.height;

  if (W >= SW && H >= SH) {
    settings_.WallPaperStyle = kPlaceFill;
    ChangeWallpaperStyle(kPlaceFill, 0, 0);
    return HandOverFile(FileName, bmp);
  }

  const double r = std::max(static_cast<double>(W) / SW, static_cast<double>(H) / SH);
  const bool caseB = W >= SW || H >= SH;
  const bool largeEnough =
      caseB ? (W / r >= SW / 2.0 && H / r >= SH / 2.0) : (W >= SW / 2.0 && H >= SH / 2.0);

  if (largeEnough) {
    if (styleNo == WPS_Auto2) {
      settings_.WallPaperStyle = kPlaceCenter;
      ChangeWallpaperStyle(kPlaceCenter, 0, 0);
      return HandOverFile(FileName, bmp);
    }
    StretchBlurGeometry plan;
    if (!PlanStretchBlur(W, H, SW, SH, plan)) return false;
    settings_.WallPaperStyle = kPlaceCenter;
    ChangeWallpaperStyle(kPlaceCenter, 0, 0);
    if (!StretchBlurOnScreen(bmp, screen)) return false;
    return SaveAndSet(bmp);
  }

  if (styleNo == WPS_Auto3) {
    StretchTileGeometry plan;
    if (!PlanStretchTile(W, H, SW, SH, plan)) return false;
    settings_.WallPaperStyle = kPlaceTile;
    ChangeWallpaperStyle(kPlaceTile, 0, 0);
    if (!StretchTileOnScreen(bmp, screen)) return false;
    return SaveAndSet(bmp);
  }
  if (!caseB) {
    settings_.WallPaperStyle = kPlaceTile;
    ChangeWallpaperStyle(kPlaceTile, 0, 0);
    return HandOverFile(FileName, bmp);
  }
  // The fitted size, rounded to the nearest integer with ties to even.
  const double fw = std::nearbyint(W / r), fh = std::nearbyint(H / r);
  if (!UsableSide(fw) || !UsableSide(fh)) return false;
  settings_.WallPaperStyle = kPlaceTile;
  ChangeWallpaperStyle(kPlaceTile, 0, 0);
  if (!BmpResize(bmp, static_cast<int>(fw), static_cast<int>(fh), settings_.ResizeMode))
    return false;
  return SaveAndSet(bmp);
}

}  // namespace tapestra
