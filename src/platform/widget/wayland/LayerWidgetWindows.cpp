// The widget and backdrop windows on a Wayland compositor with the layer shell: each shown
// window is a layer surface on the bottom layer, below every ordinary window and above the
// wallpaper, named "desktop" (the name some compositors give their desktop windows' layer, so
// "show desktop" leaves them in place). A surface is anchored at its output's top-left corner,
// its margins being the stored place's distance from that corner; it ignores the room panels
// keep (exclusive zone -1), so the place means the same with or without a panel.
//
// Compositors blend by per-pixel alpha; a backdrop's whole-window opacity is multiplied into
// its pixels. Input passes through the see-through pixels (the surface's input region).
//
// How a compositor stacks two surfaces of one layer is its own choice (sway 1.7 puts the newer
// one below, later versions above), so a backdrop whose widget is shown is a subsurface of the
// widget's surface placed below it, which every compositor stacks the same way; a backdrop
// alone is a layer surface of its own.
//
// Move mode has no window manager to ask for a frame: the layer draws its own around the
// picture, into the same buffer, and moves or resizes the surface itself while the user drags
// the caption bar or an edge.

#include <linux/input-event-codes.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

#include "layer-shell-client-protocol.h"
#include "platform/widget/BackdropLook.h"
#include "platform/widget/WidgetBackend.h"
#include "platform/widget/WidgetPixels.h"
#include "platform/widget/WidgetPlacement.h"
#include "platform/widget/wayland/WaylandConnection.h"

namespace tapestra::widget {

namespace {

// The frame of move mode: wide enough to grab an edge, a caption bar for a line of text.
constexpr FrameMetrics kFrame{5, 26};
// The smallest picture a resize leaves.
constexpr int kMinSize = 32;
constexpr char kScopeName[] = "desktop";

const std::uint32_t* Pixels(const QImage& image) {
  return reinterpret_cast<const std::uint32_t*>(image.constBits());
}
std::size_t Stride(const QImage& image) {
  return static_cast<std::size_t>(image.bytesPerLine()) / 4;
}

PixelRect ToPixels(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

Qt::MouseButton ToQt(unsigned button) {
  switch (button) {
    case BTN_LEFT:
      return Qt::LeftButton;
    case BTN_MIDDLE:
      return Qt::MiddleButton;
    case BTN_RIGHT:
      return Qt::RightButton;
    default:
      return Qt::NoButton;
  }
}

void OnConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
                 std::uint32_t);
void OnClosed(void* data, zwlr_layer_surface_v1*);
const zwlr_layer_surface_v1_listener kLayerListener = {OnConfigure, OnClosed};

// One layer surface and its life: made when shown, placed on the output its rectangle belongs
// to, given a new buffer at each change.
class LayerWindow : public WaylandPointerSink, public WaylandOutputListener {
 public:
  explicit LayerWindow(WaylandConnection& c) : c_(c) { c_.addOutputListener(this); }
  ~LayerWindow() override {
    c_.removeOutputListener(this);
    destroySurface();
  }

  bool shown() const { return shown_; }
  bool hasSurface() const { return surface_ != nullptr; }

  void showSurface() {
    if (shown_) return;
    shown_ = true;
    makeSurface();
  }
  void hideSurface() {
    if (!shown_) return;
    shown_ = false;
    destroySurface();
  }

  // The surface made anew: it then lies above the other surfaces of the layer made before.
  void remakeSurface() {
    if (!shown_) return;
    destroySurface();
    makeSurface();
  }

  // Places the surface at its rectangle again and hands it the content anew.
  void refresh() {
    if (surface_ == nullptr) return;
    if (host() != host_) {
      remakeSurface();
      return;
    }
    if (subsurface_ != nullptr) {
      placeOnHost();
      commitContent();
      host_->commitSurface();
      return;
    }
    const LayerPlacement p = PlaceOnOutput(ToPixels(surfaceRect()), c_.outputAreas());
    if (p.output != outputIndex_ || outputOf(p) != output_) {
      remakeSurface();
      return;
    }
    placement_ = p;
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(p.width),
                                   static_cast<std::uint32_t>(p.height));
    zwlr_layer_surface_v1_set_margin(layer_, p.top, 0, 0, p.left);
    commitContent();
  }

  // A subsurface's place on its host: taken at the host's next commit.
  void placeOnHost() {
    if (subsurface_ == nullptr) return;
    const int s = std::max(1, scale());
    const QPoint offset = surfaceRect().topLeft() - host_->surfaceRect().topLeft();
    wl_subsurface_set_position(subsurface_, offset.x() / s, offset.y() / s);
  }

  void commitSurface() {
    if (surface_ == nullptr) return;
    wl_surface_commit(surface_);
    c_.flush();
  }

  void configured(std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    configured_ = true;
    commitContent();
  }

  void closed() {
    // Its output went away: the outputs' change that follows makes a new surface on another.
    destroySurface();
  }

  void outputsChanged() override {
    if (!shown_ || subsurface_ != nullptr) return;  // a subsurface follows its host
    if (layer_ == nullptr) {
      makeSurface();
    } else {
      refresh();
    }
  }

 protected:
  // Where the whole surface lies (a frame included), in device pixels.
  virtual QRect surfaceRect() const = 0;
  // What the surface shows, surfaceRect()'s size.
  virtual QImage content() = 0;
  // The pixels that take the pointer, in the content's coordinates; nullopt for all of them.
  virtual std::optional<std::vector<PixelRect>> inputArea(const QImage& content) = 0;
  // The shown window whose surface this one rides on as a subsurface; nullptr for a surface of
  // its own on the layer.
  virtual LayerWindow* host() { return nullptr; }
  // This window's surface was just made, or is about to go.
  virtual void surfaceMade() {}
  virtual void surfaceGoing() {}
  // Just before the surface's commit.
  virtual void beforeCommit() {}

  // Device pixels per surface coordinate on the surface's output.
  int scale() const {
    const std::vector<OutputArea> areas = c_.outputAreas();
    return outputIndex_ >= 0 && outputIndex_ < static_cast<int>(areas.size())
               ? areas[static_cast<std::size_t>(outputIndex_)].scale
               : 1;
  }

  WaylandConnection& c_;

 private:
  wl_output* outputOf(const LayerPlacement& p) const {
    return p.output >= 0 ? c_.outputs()[static_cast<std::size_t>(p.output)]->output : nullptr;
  }

  void makeSurface() {
    if (LayerWindow* h = host(); h != nullptr && h->surface_ != nullptr) {
      makeSubsurface(*h);
      return;
    }
    if (c_.outputs().empty()) return;  // made when an output comes
    placement_ = PlaceOnOutput(ToPixels(surfaceRect()), c_.outputAreas());
    outputIndex_ = placement_.output;
    output_ = outputOf(placement_);
    surface_ = wl_compositor_create_surface(c_.compositor());
    layer_ = zwlr_layer_shell_v1_get_layer_surface(c_.layerShell(), surface_, output_,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, kScopeName);
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 0);
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(placement_.width),
                                   static_cast<std::uint32_t>(placement_.height));
    zwlr_layer_surface_v1_set_margin(layer_, placement_.top, 0, 0, placement_.left);
    c_.addPointerSink(surface_, this);
    wl_surface_commit(surface_);
    // The first configure comes before the first buffer may be attached; waiting for it here
    // shows the window when show() returns, as on X11.
    c_.roundtrip();
    surfaceMade();
  }

  void makeSubsurface(LayerWindow& h) {
    host_ = &h;
    outputIndex_ = h.outputIndex_;
    output_ = h.output_;
    surface_ = wl_compositor_create_surface(c_.compositor());
    subsurface_ = wl_subcompositor_get_subsurface(c_.subcompositor(), surface_, h.surface_);
    wl_subsurface_place_below(subsurface_, h.surface_);
    // Its own content shows at its own commits; only the place waits for the host's.
    wl_subsurface_set_desync(subsurface_);
    c_.addPointerSink(surface_, this);
    configured_ = true;
    placeOnHost();
    commitContent();
    h.commitSurface();
  }

  void destroySurface() {
    if (surface_ == nullptr) return;
    surfaceGoing();
    c_.removePointerSink(surface_);
    if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
    if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
    layer_ = nullptr;
    subsurface_ = nullptr;
    host_ = nullptr;
    surface_ = nullptr;
    configured_ = false;
    inputSent_ = false;
    c_.flush();
  }

  void commitContent() {
    if (surface_ == nullptr || !configured_) return;
    const int s = std::max(1, scale());
    QImage image = content();
    if (image.isNull()) return;
    // A buffer of a scaled output must be a whole number of surface coordinates.
    const QSize whole((image.width() + s - 1) / s * s, (image.height() + s - 1) / s * s);
    if (whole != image.size()) {
      QImage padded(whole, QImage::Format_ARGB32_Premultiplied);
      padded.fill(Qt::transparent);
      QPainter(&padded).drawImage(0, 0, image);
      image = padded;
    }
    wl_buffer* buffer = c_.makeBuffer(image);
    if (buffer == nullptr) return;
    wl_surface_set_buffer_scale(surface_, s);
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, image.width(), image.height());
    std::optional<std::vector<PixelRect>> input = inputArea(image);
    if (input.has_value()) {
      for (PixelRect& r : *input) {
        r = {r.x / s, r.y / s, (r.width + s - 1) / s, (r.height + s - 1) / s};
      }
    }
    // A clock's new second seldom changes what takes the pointer: the region is sent on change.
    if (!inputSent_ || input != input_) {
      if (input.has_value()) {
        wl_region* region = c_.makeRegion(*input);
        wl_surface_set_input_region(surface_, region);
        wl_region_destroy(region);
      } else {
        wl_surface_set_input_region(surface_, nullptr);
      }
      input_ = std::move(input);
      inputSent_ = true;
    }
    beforeCommit();
    wl_surface_commit(surface_);
    c_.flush();
  }

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  LayerWindow* host_ = nullptr;
  wl_output* output_ = nullptr;
  int outputIndex_ = -1;
  LayerPlacement placement_;
  std::optional<std::vector<PixelRect>> input_;
  bool inputSent_ = false;
  bool configured_ = false;
  bool shown_ = false;
};

void OnConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
                 std::uint32_t) {
  static_cast<LayerWindow*>(data)->configured(serial);
}
void OnClosed(void* data, zwlr_layer_surface_v1*) {
  static_cast<LayerWindow*>(data)->closed();
}

class LayerWidgetWindow;

class LayerBackdropWindow final : public DesktopBackdropWindow, public LayerWindow {
 public:
  explicit LayerBackdropWindow(WaylandConnection& c) : LayerWindow(c) {}
  ~LayerBackdropWindow() override;

  void setColor(const QColor& color) override {
    look_.setColor(color);
    refresh();
  }
  void setPicture(const QImage& picture) override {
    look_.setPicture(picture);
    refresh();
  }
  void setOpacity(int opacity) override {
    look_.setOpacity(opacity);
    refresh();
  }
  int opacity() const override { return look_.opacity(); }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override {
    geometry_ = geometry;
    refresh();
  }
  void show() override { showSurface(); }
  void hide() override { hideSurface(); }
  bool isVisible() const override { return shown(); }
  void lower() override {}
  WidgetBlending blending() const override { return WidgetBlending::PerPixelAlpha; }
  unsigned long long nativeWindow() const override { return 0; }

  void addDependent(LayerWidgetWindow* w) { dependents_.push_back(w); }
  void removeDependent(LayerWidgetWindow* w) { std::erase(dependents_, w); }

  void pointerMoved(double, double) override {}
  void pointerButton(unsigned button, bool pressed, double x, double y) override {
    const int s = scale();
    if (!pressed && onClicked) onClicked(ToQt(button), QPoint(int(x * s), int(y * s)));
  }

 protected:
  QRect surfaceRect() const override { return geometry_; }
  QImage content() override {
    QImage out = look_.at(geometry_.size()).copy();
    const auto o = static_cast<std::uint32_t>(look_.opacity());
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) row[x] = Scale(row[x], o);
    }
    return out;
  }
  std::optional<std::vector<PixelRect>> inputArea(const QImage& image) override {
    std::vector<PixelRect> rects;
    if (look_.opacity() == 0) return rects;
    for (const ShapeRect& r :
         AlphaRegion(Pixels(image), image.width(), image.height(), Stride(image))) {
      rects.push_back({r.x, r.y, r.width, r.height});
    }
    return rects;
  }
  LayerWindow* host() override;

 private:
  QRect geometry_;
  BackdropLook look_;
  std::vector<LayerWidgetWindow*> dependents_;
};

class LayerWidgetWindow final : public DesktopWidgetWindow, public LayerWindow {
 public:
  LayerWidgetWindow(WaylandConnection& c, QString caption)
      : LayerWindow(c), caption_(std::move(caption)) {}
  ~LayerWidgetWindow() override {
    hideSurface();  // while this class still hears it: a backdrop on it moves off first
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
  }

  void setPicture(const QImage& picture) override {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    refresh();
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override {
    geometry_ = geometry;
    refresh();
  }
  void show() override { showSurface(); }
  void hide() override { hideSurface(); }
  bool isVisible() const override { return shown(); }
  void lower() override {}

  void setMoveMode(bool on) override {
    if (on == moveMode_) return;
    moveMode_ = on;
    drag_.reset();
    refresh();
  }
  bool moveMode() const override { return moveMode_; }
  void setSeeThrough(bool on) override {
    if (on == seeThrough_) return;
    seeThrough_ = on;
    refresh();
  }
  bool seeThrough() const override { return seeThrough_; }

  void setBackdrop(DesktopBackdropWindow* backdrop) override {
    if (backdrop_ != nullptr) {
      backdrop_->removeDependent(this);
      backdrop_->refresh();  // off this surface, onto a layer surface of its own
    }
    backdrop_ = dynamic_cast<LayerBackdropWindow*>(backdrop);
    if (backdrop_ != nullptr) {
      backdrop_->addDependent(this);
      backdrop_->refresh();
    }
  }
  void forgetBackdrop() { backdrop_ = nullptr; }

  WidgetBlending blending() const override { return WidgetBlending::PerPixelAlpha; }
  unsigned long long nativeWindow() const override { return 0; }

  // The shown backdrop moves onto this window's new surface, or off the one about to go.
  void surfaceMade() override {
    if (backdrop_ != nullptr) backdrop_->remakeSurface();
  }
  void surfaceGoing() override {
    if (backdrop_ != nullptr && backdrop_->hasSurface()) {
      hostGoing_ = true;
      backdrop_->remakeSurface();
      hostGoing_ = false;
    }
  }
  bool hostGoing() const { return hostGoing_; }
  // The backdrop's place on this surface goes with this commit (the picture moved or the frame
  // came or went).
  void beforeCommit() override {
    if (backdrop_ != nullptr) backdrop_->placeOnHost();
  }

  void pointerMoved(double x, double y) override {
    if (!drag_.has_value()) return;
    const QPoint at = onScreen(x, y);
    const PixelRect to = Dragged(ToPixels(drag_->start), drag_->part, at.x() - drag_->from.x(),
                                 at.y() - drag_->from.y(), kMinSize);
    const QRect next(to.x, to.y, to.width, to.height);
    if (next == geometry_) return;
    const bool resized = next.size() != geometry_.size();
    geometry_ = next;
    drag_->moved = true;
    if (resized && onResized) {
      onResized(geometry_.size());  // the owner hands a picture of the new size
      refresh();
    } else {
      refresh();
    }
  }

  void pointerButton(unsigned button, bool pressed, double x, double y) override {
    const int s = scale();
    const QPoint local(int(x * s), int(y * s));
    if (!moveMode_) {
      if (!pressed && onClicked) onClicked(ToQt(button), local);
      return;
    }
    const unsigned part =
        HitFrame(local.x(), local.y(), geometry_.width(), geometry_.height(), kFrame, resizable());
    // Any button ends a drag: sway 1.7 can lose the release when a surface commits during the
    // press, and the picture must not go on following the pointer then.
    if (drag_.has_value()) {
      const bool moved = drag_->moved;
      drag_.reset();
      if (moved && onMoved) onMoved(geometry_);
      if (!pressed) return;
    }
    if (pressed) {
      if (button == BTN_LEFT && part != kFramePicture && part != kFrameClose &&
          part != kFrameNowhere) {
        drag_ = Drag{part, geometry_, onScreen(x, y), false};
      }
      pressedOnClose_ = button == BTN_LEFT && part == kFrameClose;
      return;
    }
    if (pressedOnClose_ && part == kFrameClose) {
      pressedOnClose_ = false;
      if (onCloseRequested) {
        onCloseRequested();
      } else {
        hide();
      }
      return;
    }
    if (part == kFramePicture && onClicked) {
      onClicked(ToQt(button), local - QPoint(kFrame.bar, kFrame.captionHeight));
    }
  }

 protected:
  QRect surfaceRect() const override {
    if (!moveMode_) return geometry_;
    return geometry_.adjusted(-kFrame.bar, -kFrame.captionHeight, kFrame.bar, kFrame.bar);
  }

  QImage content() override {
    QImage picture = windowSizedPicture();
    if (!seeThrough_) {
      QImage white(picture.size(), QImage::Format_ARGB32_Premultiplied);
      white.fill(Qt::white);
      QPainter(&white).drawImage(0, 0, picture);
      picture = white;
    }
    if (!moveMode_) return picture;
    return framed(picture);
  }

  std::optional<std::vector<PixelRect>> inputArea(const QImage& image) override {
    if (moveMode_ || !seeThrough_) return std::nullopt;
    std::vector<PixelRect> rects;
    for (const ShapeRect& r :
         AlphaRegion(Pixels(image), image.width(), image.height(), Stride(image))) {
      rects.push_back({r.x, r.y, r.width, r.height});
    }
    return rects;
  }

 private:
  struct Drag {
    unsigned part = kFrameNowhere;
    QRect start;
    QPoint from;
    bool moved = false;
  };

  // A pointer position on the surface in the layer's device pixels of the screen.
  QPoint onScreen(double x, double y) const {
    const int s = scale();
    return surfaceRect().topLeft() + QPoint(int(x * s), int(y * s));
  }

  // The picture on the window's rectangle, cut or padded with see-through pixels.
  QImage windowSizedPicture() const {
    if (picture_.size() == geometry_.size()) return picture_;
    QImage sized(geometry_.size(), QImage::Format_ARGB32_Premultiplied);
    sized.fill(Qt::transparent);
    if (!picture_.isNull()) {
      QPainter painter(&sized);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(0, 0, picture_);
    }
    return sized;
  }

  // The picture inside move mode's frame: a plain dark border, the caption bar with the
  // window's caption and a close button.
  QImage framed(const QImage& picture) const {
    const QRect whole(QPoint(0, 0), surfaceRect().size());
    QImage out(whole.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x3b, 0x41, 0x4a));
    QPainter p(&out);
    p.setPen(QColor(0x5c, 0x66, 0x73));
    p.drawRect(whole.adjusted(0, 0, -1, -1));
    const QRect inside(kFrame.bar, kFrame.captionHeight, picture.width(), picture.height());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(inside, Qt::transparent);
    p.drawImage(inside.topLeft(), picture);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    const PixelRect c = CloseButton(whole.width(), kFrame);
    const QRect close(c.x, c.y, c.width, c.height);
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(9, kFrame.captionHeight - kFrame.bar - 9));
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect text(kFrame.bar + 4, kFrame.bar, close.left() - kFrame.bar - 8,
                     kFrame.captionHeight - kFrame.bar - 1);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(caption_, Qt::ElideRight, text.width()));
    p.fillRect(close.adjusted(2, 1, -2, -3), QColor(0xc0, 0x39, 0x2b));
    QPen cross(Qt::white, 1.6);
    p.setPen(cross);
    const QRectF x = QRectF(close.adjusted(2, 1, -2, -3)).adjusted(5.5, 5.5, -5.5, -5.5);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    return out;
  }

  QString caption_;
  QImage picture_;
  QRect geometry_;
  bool moveMode_ = false;
  bool seeThrough_ = true;
  bool pressedOnClose_ = false;
  bool hostGoing_ = false;
  std::optional<Drag> drag_;
  LayerBackdropWindow* backdrop_ = nullptr;
};

LayerBackdropWindow::~LayerBackdropWindow() {
  for (LayerWidgetWindow* w : dependents_) w->forgetBackdrop();
}

LayerWindow* LayerBackdropWindow::host() {
  for (LayerWidgetWindow* w : dependents_) {
    if (w->hasSurface() && !w->hostGoing()) return w;
  }
  return nullptr;
}

}  // namespace

namespace wayland {

bool Serves() {
  return WaylandConnection::Instance() != nullptr;
}

std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString& caption) {
  WaylandConnection* c = WaylandConnection::Instance();
  if (c == nullptr) return nullptr;
  return std::make_unique<LayerWidgetWindow>(*c, caption);
}

std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow() {
  WaylandConnection* c = WaylandConnection::Instance();
  if (c == nullptr) return nullptr;
  return std::make_unique<LayerBackdropWindow>(*c);
}

WidgetFrame Frame() {
  return {kFrame.bar, kFrame.captionHeight};
}

}  // namespace wayland

}  // namespace tapestra::widget
