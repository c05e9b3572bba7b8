// The widget and backdrop windows on a Wayland compositor with the layer shell: each shown
// window is a layer surface on the bottom layer, below every ordinary window and above the
// wallpaper, named "desktop" (the name some compositors give their desktop windows' layer, so
// "show desktop" leaves them in place). A surface is anchored at its output's top-left corner,
// its margins being the stored place's distance from that corner; it ignores the room panels
// keep (exclusive zone -1), so the place means the same with or without a panel.
//
// Places are desktop coordinates, the compositor's logical pixels, and a picture has one pixel
// per logical pixel: the compositor scales it for an output of another scale, and a surface's
// coordinates are the desktop's counted from its output's corner.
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
// picture, into the same buffer. While the user drags the caption bar or an edge, the surface
// stays where the press found it and the frame is shown moving in a subsurface of it; the
// surface moves to the new place when the button is let go. The pointer's position on a
// surface that does not move means the same to every compositor, whether it reports it from
// the surface's place at the press (sway) or from its place now.

#include "platform/widget/wayland/LayerWidgetWindows.h"

#include <linux/input-event-codes.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "layer-shell-client-protocol.h"
#include "platform/widget/BackdropLook.h"
#include "platform/widget/WidgetBackend.h"
#include "platform/widget/WidgetPixels.h"
#include "platform/widget/WidgetPlacement.h"
#include "platform/widget/wayland/ShmBuffers.h"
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

Rect ToPixels(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QRect Framed(const QRect& picture) {
  return picture.adjusted(-kFrame.bar, -kFrame.captionHeight, kFrame.bar, kFrame.bar);
}

std::vector<OutputArea> Areas(const std::vector<LayerOutput>& outputs) {
  std::vector<OutputArea> areas;
  for (const LayerOutput& o : outputs) areas.push_back({o.area});
  return areas;
}

// The pixels of an image that take the pointer: every one not fully see-through.
std::vector<Rect> ShownPixels(const QImage& image) {
  return AlphaRegion(Pixels(image), image.width(), image.height(), Stride(image));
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
// to, given a buffer at each change.
class LayerWindow : public WaylandPointerSink, public WaylandOutputListener {
 public:
  explicit LayerWindow(WaylandConnection& c) : c_(c) { c_.addOutputListener(this); }
  ~LayerWindow() override {
    c_.removeOutputListener(this);
    destroySurface();
  }
  LayerWindow(const LayerWindow&) = delete;
  LayerWindow& operator=(const LayerWindow&) = delete;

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
    const std::vector<LayerOutput> outputs = c_.layerOutputs();
    const LayerPlacement p = PlaceOnOutput(ToPixels(surfaceRect()), Areas(outputs));
    if (p.output < 0 || outputs[static_cast<std::size_t>(p.output)].output != output_) {
      remakeSurface();
      return;
    }
    if (p.width != placement_.width || p.height != placement_.height) {
      zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(p.width),
                                     static_cast<std::uint32_t>(p.height));
    }
    if (p.left != placement_.left || p.top != placement_.top) {
      zwlr_layer_surface_v1_set_margin(layer_, p.top, 0, 0, p.left);
    }
    placement_ = p;
    commitContent();
  }

  // A subsurface's place on its host: taken at the host's next commit.
  void placeOnHost() {
    if (subsurface_ == nullptr) return;
    const QPoint offset = surfaceRect().topLeft() - host_->surfaceRect().topLeft();
    wl_subsurface_set_position(subsurface_, offset.x(), offset.y());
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

  void connectionLost() override { dropSurface(); }

 protected:
  // Where the whole surface lies (a frame included), in desktop coordinates.
  virtual QRect surfaceRect() const = 0;
  // What the surface shows, surfaceRect()'s size.
  virtual QImage content() = 0;
  // The pixels that take the pointer, in the content's coordinates; nullopt for all of them.
  virtual std::optional<std::vector<Rect>> inputArea(const QImage& content) = 0;
  // The shown window whose surface this one rides on as a subsurface; nullptr for a surface of
  // its own on the layer.
  virtual LayerWindow* host() { return nullptr; }
  // This window's surface was just made, or is about to go, or is lost with the connection.
  virtual void surfaceMade() {}
  virtual void surfaceGoing() {}
  virtual void surfaceDropped() {}
  // Just before the surface's commit.
  virtual void beforeCommit() {}

  wl_surface* surface() const { return surface_; }
  wl_output* output() const { return output_; }

  WaylandConnection& c_;

 private:
  void makeSurface() {
    if (LayerWindow* h = host(); h != nullptr && h->surface_ != nullptr) {
      makeSubsurface(*h);
      return;
    }
    if (!c_.connected()) return;  // made when the connection stands again
    const std::vector<LayerOutput> outputs = c_.layerOutputs();
    placement_ = PlaceOnOutput(ToPixels(surfaceRect()), Areas(outputs));
    if (placement_.output < 0) return;  // made when an output comes
    output_ = outputs[static_cast<std::size_t>(placement_.output)].output;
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
    dropSurface();
    c_.flush();
  }

  // Every object of the surface let go, nothing else done.
  void dropSurface() {
    if (surface_ == nullptr) return;
    surfaceDropped();
    c_.removePointerSink(surface_);
    buffers_.reset();
    if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
    if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
    layer_ = nullptr;
    subsurface_ = nullptr;
    host_ = nullptr;
    surface_ = nullptr;
    output_ = nullptr;
    placement_ = {};
    configured_ = false;
    inputSent_ = false;
  }

  void commitContent() {
    if (surface_ == nullptr || !configured_) return;
    const QImage image = content();
    if (image.isNull()) return;
    if (!buffers_) {
      buffers_ = std::make_unique<ShmBuffers>(c_.shm());
      // Both buffers were still the compositor's at the last change: shown once one is back.
      buffers_->onReleased = [this] { commitContent(); };
    }
    wl_buffer* buffer = buffers_->take(image);
    if (buffer == nullptr) return;
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, image.width(), image.height());
    std::optional<std::vector<Rect>> input = inputArea(image);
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
  LayerPlacement placement_;
  std::unique_ptr<ShmBuffers> buffers_;
  std::optional<std::vector<Rect>> input_;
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

class LayerBackdropWindow final : public LookBackdropWindow, public LayerWindow {
 public:
  explicit LayerBackdropWindow(WaylandConnection& c) : LayerWindow(c) {}
  ~LayerBackdropWindow() override;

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
    if (!pressed && onClicked) {
      onClicked(ToQt(button),
                QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))));
    }
  }

 protected:
  QRect surfaceRect() const override { return geometry_; }
  QImage content() override {
    QImage out = look().at(geometry_.size()).copy();
    const auto o = static_cast<std::uint32_t>(look().opacity());
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) row[x] = Scale(row[x], o);
    }
    return out;
  }
  std::optional<std::vector<Rect>> inputArea(const QImage& image) override {
    if (look().opacity() == 0) return std::vector<Rect>{};
    return ShownPixels(image);
  }
  LayerWindow* host() override;
  void lookChanged() override { refresh(); }

 private:
  QRect geometry_;
  std::vector<LayerWidgetWindow*> dependents_;
};

class LayerWidgetWindow final : public DesktopWidgetWindow, public LayerWindow {
 public:
  LayerWidgetWindow(WaylandConnection& c, QString name) : LayerWindow(c), name_(std::move(name)) {}
  ~LayerWidgetWindow() override {
    hideSurface();  // while this class still hears it: a backdrop on it moves off first
    if (backdrop_ != nullptr) backdrop_->removeDependent(this);
  }

  void setPicture(const QImage& picture) override {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    redraw();
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override {
    // The program's own placing wins over a drag in progress.
    if (drag_.has_value()) {
      drag_.reset();
      dropPreview();
    }
    geometry_ = geometry;
    refresh();
  }
  void show() override { showSurface(); }
  void hide() override {
    drag_.reset();
    hideSurface();
  }
  bool isVisible() const override { return shown(); }
  void lower() override {}

  void setMoveMode(bool on) override {
    if (on == moveMode_) return;
    if (drag_.has_value()) endDrag();
    moveMode_ = on;
    refresh();
  }
  bool moveMode() const override { return moveMode_; }
  void setSeeThrough(bool on) override {
    if (on == seeThrough_) return;
    seeThrough_ = on;
    redraw();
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
    dropPreview();
    if (backdrop_ != nullptr && backdrop_->hasSurface()) {
      hostGoing_ = true;
      backdrop_->remakeSurface();
      hostGoing_ = false;
    }
  }
  void surfaceDropped() override {
    // The press was on the surface that goes: the drag ends where it had got to.
    drag_.reset();
    dropPreview();
  }
  bool hostGoing() const { return hostGoing_; }
  // The backdrop's place on this surface goes with this commit (the picture moved or the frame
  // came or went).
  void beforeCommit() override {
    if (backdrop_ != nullptr) backdrop_->placeOnHost();
  }

  void pointerMoved(double x, double y) override {
    if (!drag_.has_value()) return;
    // The pointer's way from the press, on a surface that has not moved since.
    const Rect to =
        Dragged(ToPixels(drag_->start), drag_->part, static_cast<int>(std::lround(x - drag_->x)),
                static_cast<int>(std::lround(y - drag_->y)), kMinSize);
    const QRect next(to.x, to.y, to.width, to.height);
    if (next == geometry_) return;
    const bool resized = next.size() != geometry_.size();
    geometry_ = next;
    if (resized && onResized) onResized(geometry_.size());  // the owner hands a new picture
    showPreview();
  }

  void pointerButton(unsigned button, bool pressed, double x, double y) override {
    const QPoint local(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    if (!moveMode_) {
      if (!pressed && onClicked) onClicked(ToQt(button), local);
      return;
    }
    // Any button ends a drag: a compositor can lose the release, and the picture must not go
    // on following the pointer then.
    if (drag_.has_value()) {
      endDrag();
      if (!pressed) return;
    }
    const unsigned part =
        HitFrame(local.x(), local.y(), geometry_.width(), geometry_.height(), kFrame, resizable());
    if (pressed) {
      if (button == BTN_LEFT && part != kFramePicture && part != kFrameClose &&
          part != kFrameNowhere) {
        drag_ = Drag{part, geometry_, x, y};
        // The room the panels leave, asked now so that the answer is there at the drop.
        c_.usableSize(output());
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

  void pointerLeft() override {
    // A compositor that does not keep the pointer on the pressed surface: the drag ends here.
    if (drag_.has_value()) endDrag();
  }

 protected:
  QRect surfaceRect() const override {
    // Still while dragged: the drag shows in the preview.
    const QRect picture = drag_.has_value() ? drag_->start : geometry_;
    return moveMode_ ? Framed(picture) : picture;
  }

  QImage content() override {
    if (drag_.has_value()) {
      QImage none(surfaceRect().size(), QImage::Format_ARGB32_Premultiplied);
      none.fill(Qt::transparent);
      return none;
    }
    return shownPicture();
  }

  std::optional<std::vector<Rect>> inputArea(const QImage& image) override {
    if (moveMode_ || !seeThrough_) return std::nullopt;
    return ShownPixels(image);
  }

 private:
  struct Drag {
    unsigned part = kFrameNowhere;
    QRect start;          // the picture's rectangle at the press
    double x = 0, y = 0;  // the press on the surface
  };

  void redraw() {
    refresh();
    if (drag_.has_value()) showPreview();
  }

  // The picture as the window shows it at its place now: on white when not see-through, in
  // the frame in move mode.
  QImage shownPicture() const {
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

  // The frame at the dragged place, in a subsurface of the surface that stays put.
  void showPreview() {
    if (!drag_.has_value() || surface() == nullptr) return;
    if (preview_ == nullptr) {
      // The surface itself shows nothing meanwhile.
      refresh();
      if (!drag_.has_value() || surface() == nullptr) return;
      preview_ = wl_compositor_create_surface(c_.compositor());
      previewPlace_ = wl_subcompositor_get_subsurface(c_.subcompositor(), preview_, surface());
      wl_subsurface_set_desync(previewPlace_);
      wl_region* none = wl_compositor_create_region(c_.compositor());
      wl_surface_set_input_region(preview_, none);
      wl_region_destroy(none);
      previewBuffers_ = std::make_unique<ShmBuffers>(c_.shm());
      previewBuffers_->onReleased = [this] { showPreview(); };
    }
    const QPoint offset = Framed(geometry_).topLeft() - Framed(drag_->start).topLeft();
    wl_subsurface_set_position(previewPlace_, offset.x(), offset.y());
    const QImage image = shownPicture();
    if (wl_buffer* buffer = previewBuffers_->take(image)) {
      wl_surface_attach(preview_, buffer, 0, 0);
      wl_surface_damage_buffer(preview_, 0, 0, image.width(), image.height());
      wl_surface_commit(preview_);
    }
    commitSurface();  // the place is taken at the surface's commit
  }

  void dropPreview() {
    if (preview_ == nullptr) return;
    previewBuffers_.reset();
    wl_subsurface_destroy(previewPlace_);
    wl_surface_destroy(preview_);
    preview_ = nullptr;
    previewPlace_ = nullptr;
  }

  // The drop: the surface takes the dragged place, its caption bar where it can be taken
  // hold of again (not under a panel, not off the output).
  void endDrag() {
    const QRect start = drag_->start;
    drag_.reset();
    dropPreview();
    geometry_ = intoView(geometry_);
    refresh();
    if (geometry_.topLeft() != start.topLeft() && onMoved) onMoved(geometry_);
  }

  QRect intoView(const QRect& picture) {
    const QRect framedRect = Framed(picture);
    const std::vector<LayerOutput> outputs = c_.layerOutputs();
    const int index = OutputOf(ToPixels(framedRect), Areas(outputs));
    if (index < 0) return picture;
    const LayerOutput& out = outputs[static_cast<std::size_t>(index)];
    QSize usable = c_.usableSize(out.output);
    if (usable.isEmpty()) usable = QSize(out.area.width, out.area.height);
    const Rect kept = CaptionInView(ToPixels(framedRect), kFrame.captionHeight, out.area,
                                    usable.width(), usable.height());
    return picture.translated(kept.x - framedRect.x(), kept.y - framedRect.y());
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
  // widget's name and a close button.
  QImage framed(const QImage& picture) const {
    const QRect whole(QPoint(0, 0), Framed(geometry_).size());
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
    const Rect c = CloseButton(whole.width(), kFrame);
    const QRect close(c.x, c.y, c.width, c.height);
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(9, kFrame.captionHeight - kFrame.bar - 9));
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect text(kFrame.bar + 4, kFrame.bar, close.left() - kFrame.bar - 8,
                     kFrame.captionHeight - 2 * kFrame.bar);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(name_, Qt::ElideRight, text.width()));
    p.fillRect(close, QColor(0xc0, 0x39, 0x2b));
    p.setPen(QPen(Qt::white, 1.6));
    const QRectF x = QRectF(close).adjusted(4.5, 4.5, -4.5, -4.5);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
    return out;
  }

  QString name_;
  QImage picture_;
  QRect geometry_;
  bool moveMode_ = false;
  bool seeThrough_ = true;
  bool pressedOnClose_ = false;
  bool hostGoing_ = false;
  std::optional<Drag> drag_;
  wl_surface* preview_ = nullptr;
  wl_subsurface* previewPlace_ = nullptr;
  std::unique_ptr<ShmBuffers> previewBuffers_;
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

std::unique_ptr<DesktopWidgetWindow> CreateLayerWidget(WaylandConnection& connection,
                                                       const QString& name) {
  return std::make_unique<LayerWidgetWindow>(connection, name);
}

std::unique_ptr<DesktopBackdropWindow> CreateLayerBackdrop(WaylandConnection& connection) {
  return std::make_unique<LayerBackdropWindow>(connection);
}

FrameMetrics LayerFrame() {
  return kFrame;
}

namespace wayland {

bool Serves() {
  return WaylandConnection::Instance() != nullptr;
}

// The layer draws the caption bar itself, with the widget's name; the window's caption is for
// window managers, which have no say here.
std::unique_ptr<DesktopWidgetWindow> CreateWidgetWindow(const QString&, const QString& name) {
  WaylandConnection* c = WaylandConnection::Instance();
  if (c == nullptr) return nullptr;
  return CreateLayerWidget(*c, name);
}

std::unique_ptr<DesktopBackdropWindow> CreateBackdropWindow() {
  WaylandConnection* c = WaylandConnection::Instance();
  if (c == nullptr) return nullptr;
  return CreateLayerBackdrop(*c);
}

WidgetFrame Frame() {
  return {kFrame.bar, kFrame.captionHeight};
}

void MonitorsChanged() {
  if (WaylandConnection* c = WaylandConnection::Instance()) c->monitorsChanged();
}

}  // namespace wayland

}  // namespace tapestra::widget
