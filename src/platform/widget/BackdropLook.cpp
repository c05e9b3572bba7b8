#include "platform/widget/BackdropLook.h"

#include <algorithm>

namespace tapestra {

void BackdropLook::setColor(const QColor& color) {
  color_ = color.rgb() | 0xFF000000u;
  picture_ = QImage();
  scaled_ = QImage();
}

void BackdropLook::setPicture(const QImage& picture) {
  picture_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  scaled_ = QImage();
}

void BackdropLook::setOpacity(int opacity) {
  opacity_ = std::clamp(opacity, 0, 255);
}

const QImage& BackdropLook::at(QSize size) {
  if (!scaled_.isNull() && scaled_.size() == size) return scaled_;
  if (picture_.isNull()) {
    scaled_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    scaled_.fill(color_);
  } else {
    scaled_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return scaled_;
}

}  // namespace tapestra
