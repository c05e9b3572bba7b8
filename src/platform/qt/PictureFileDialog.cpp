#include "platform/qt/PictureFileDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QSet>
#include <algorithm>

#include "base/Bitmap24.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/qt/PicturePreview.h"

namespace tapestra {

namespace {

constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 150;

}  // namespace

QString PictureFileFilter() {
  // Our own decoders first, then whatever Qt's image plugins add.
  QStringList patterns{"*.bmp", "*.dib", "*.jpg", "*.jpeg", "*.jpe", "*.jfif", "*.gif", "*.png"};
  QSet<QString> seen(patterns.begin(), patterns.end());
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    if (!seen.contains(pattern)) {
      seen.insert(pattern);
      patterns << pattern;
    }
  }
  return QStringLiteral("画像ファイル (%1);;すべてのファイル (*)")
      .arg(patterns.join(QLatin1Char(' ')));
}

PictureFileDialog::PictureFileDialog(QWidget* parent, bool multiple)
    : QFileDialog(parent, QString(), QString(), PictureFileFilter()) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (multiple) setOption(QFileDialog::ReadOnly);
  preview_ = new PicturePreview(this);
  preview_->setObjectName(QStringLiteral("PicturePreview"));
  preview_->setMinimumSize(kPreviewWidth, kPreviewHeight);
  // Qt's dialog lays its parts out in a grid, the file list in the second row: the preview
  // takes a column of its own beside it.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(preview_, 1, grid->columnCount());
    resize(width() + kPreviewWidth + grid->horizontalSpacing(), height());
  }
  connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
}

void PictureFileDialog::showPreview(const QString& path) {
  Bitmap24 bmp;
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    const qreal ratio = devicePixelRatioF();
    const int width = static_cast<int>(std::max(preview_->width(), kPreviewWidth) * ratio);
    const int height = static_cast<int>(std::max(preview_->height(), kPreviewHeight) * ratio);
    LoadPictureScaled(path.toStdString(), width, height, bmp);
  }
  preview_->setImage(ToImage(bmp));
}

QString ChoosePictureFile(QWidget* parent) {
  PictureFileDialog dialog(parent, false);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QStringList ChoosePictureFiles(QWidget* parent) {
  PictureFileDialog dialog(parent, true);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace tapestra
