#include "platform/qt/PicturePreview.h"

#include <QPainter>

namespace tapestra {

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(64, 48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PicturePreview::setImage(const QImage& image) {
  image_ = image;
  update();
}

void PicturePreview::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QSize size = image_.size();
  size.scale(this->size(), Qt::KeepAspectRatio);
  const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                     size.height());
  painter.drawImage(target, image_);
}

QImage ToImage(const Bitmap24& bmp) {
  if (bmp.empty()) return {};
  return QImage(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                QImage::Format_BGR888)
      .copy();
}

}  // namespace tapestra
