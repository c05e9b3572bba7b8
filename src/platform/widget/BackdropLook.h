#pragma once

// What a backdrop shows, the same in every backend: a plain colour or a picture stretched over
// the window, and a whole-window opacity. The stretched picture is kept for its size, so the
// clock's disc is not scaled again at every redraw.

#include <QColor>
#include <QImage>
#include <QSize>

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

}  // namespace tapestra
