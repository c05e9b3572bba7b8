#include "platform/widget/DesktopWidgetWindow.h"

#include <algorithm>

#include "platform/widget/WidgetBackend.h"

namespace tapestra {

namespace {

// Keeps the state without a display: offscreen tests and tools.
class MemoryWidgetWindow final : public DesktopWidgetWindow {
 public:
  void setPicture(const QImage& picture) override {
    picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  QImage picture() const override { return picture_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override { geometry_ = geometry; }
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }
  bool isVisible() const override { return visible_; }
  void lower() override {}
  void setMoveMode(bool on) override { moveMode_ = on; }
  bool moveMode() const override { return moveMode_; }
  void setSeeThrough(bool on) override { seeThrough_ = on; }
  bool seeThrough() const override { return seeThrough_; }
  void setBackdrop(DesktopBackdropWindow*) override {}
  WidgetBlending blending() const override { return WidgetBlending::Offscreen; }
  unsigned long long nativeWindow() const override { return 0; }

 private:
  QImage picture_;
  QRect geometry_;
  bool visible_ = false, moveMode_ = false, seeThrough_ = true;
};

class MemoryBackdropWindow final : public DesktopBackdropWindow {
 public:
  void setColor(const QColor&) override {}
  void setPicture(const QImage&) override {}
  void setOpacity(int opacity) override { opacity_ = std::clamp(opacity, 0, 255); }
  int opacity() const override { return opacity_; }
  QRect geometry() const override { return geometry_; }
  void setGeometry(const QRect& geometry) override { geometry_ = geometry; }
  void show() override { visible_ = true; }
  void hide() override { visible_ = false; }
  bool isVisible() const override { return visible_; }
  void lower() override {}
  WidgetBlending blending() const override { return WidgetBlending::Offscreen; }
  unsigned long long nativeWindow() const override { return 0; }

 private:
  QRect geometry_;
  int opacity_ = 255;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<DesktopWidgetWindow> DesktopWidgetWindow::Create(const QString& caption,
                                                                 const QString& name) {
  const QString shownName = name.isEmpty() ? caption : name;
  std::unique_ptr<DesktopWidgetWindow> window;
  if (const widget::NativeBackend* native = widget::ChosenBackend()) {
    window = native->createWidget(caption, shownName);
  }
  if (!window) window = std::make_unique<MemoryWidgetWindow>();
  window->name_ = shownName;
  return window;
}

WidgetFrame DesktopWidgetWindow::Frame() {
  const widget::NativeBackend* native = widget::ChosenBackend();
  const WidgetFrame frame = native != nullptr ? native->frame() : WidgetFrame{-1, -1};
  return frame.barWidth < 0 ? WidgetFrame{} : frame;
}

QRect DesktopWidgetWindow::frameGeometry() const {
  const QRect g = geometry();
  if (!moveMode()) return g;
  const WidgetFrame f = Frame();
  return g.adjusted(-f.barWidth, -f.titleBarHeight, f.barWidth, f.barWidth);
}

std::unique_ptr<DesktopBackdropWindow> DesktopBackdropWindow::Create() {
  if (const widget::NativeBackend* native = widget::ChosenBackend()) {
    if (auto window = native->createBackdrop()) return window;
  }
  return std::make_unique<MemoryBackdropWindow>();
}

}  // namespace tapestra
