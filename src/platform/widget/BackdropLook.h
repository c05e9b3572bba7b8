#pragma once

// What a backdrop shows, the same in every backend: a plain colour or a picture stretched over
// the window, and a whole-window opacity. The stretched picture is kept for its size, so the
// clock's disc is not scaled again at every redraw.

#include <QColor>
#include <QImage>
#include <QSize>

#include "platform/widget/DesktopWidgetWindow.h"

namespace tapestra {

class BackdropLook {
 public:
  void setColor(const QColor& color);
  void setPicture(const QImage& picture);
  // Clamped to 0 (invisible) .. 255 (opaque).
  void setOpacity(int opacity);
  int opacity() const { return opacity_; }

  // The colour or the picture over a window of this size, premultiplied, opacity not applied.
  const QImage& at(QSize size);

 private:
  QImage picture_;
  QImage scaled_;
  QRgb color_ = 0xFFFFFFFFu;
  int opacity_ = 255;
};

// A backdrop window whose look is a BackdropLook: the X11, Wayland and Windows backdrops take
// colour, picture and opacity here alike and only show the new look (lookChanged).
class LookBackdropWindow : public DesktopBackdropWindow {
 public:
  void setColor(const QColor& color) final {
    look_.setColor(color);
    lookChanged();
  }
  void setPicture(const QImage& picture) final {
    look_.setPicture(picture);
    lookChanged();
  }
  void setOpacity(int opacity) final {
    look_.setOpacity(opacity);
    lookChanged();
  }
  int opacity() const final { return look_.opacity(); }

 protected:
  // The colour, picture or opacity changed: show the backdrop with its new look.
  virtual void lookChanged() = 0;
  BackdropLook& look() { return look_; }
  const BackdropLook& look() const { return look_; }

 private:
  BackdropLook look_;
};

}  // namespace tapestra
