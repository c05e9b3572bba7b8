#pragma once

#include <QImage>
#include <QWidget>

#include "base/Bitmap24.h"

namespace tapestra {

// A picture scaled to fit the widget, proportions kept, centred; empty shows nothing.
class PicturePreview final : public QWidget {
 public:
  explicit PicturePreview(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// A deep copy of a 24-bit bitmap as a QImage; null for an empty bitmap.
QImage ToImage(const Bitmap24& bmp);

}  // namespace tapestra
