#include "platform/qt/PictureFileDialog.h"

#include <QDir>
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

QString& LastPictureFolder() {
  static QString folder;
  return folder;
}

bool IsFolder(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString PictureDialogFolder(const QString& currentPicture) {
  if (!currentPicture.isEmpty()) {
    const QString folder = QFileInfo(currentPicture).absolutePath();
    if (IsFolder(folder)) return folder;
  }
  if (IsFolder(LastPictureFolder())) return LastPictureFolder();
  return QDir::homePath();
}

void RememberPictureFolder(const QString& chosenFile) {
  if (!chosenFile.isEmpty()) LastPictureFolder() = QFileInfo(chosenFile).absolutePath();
}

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

namespace {

// The chosen files as the system writes paths (backslashes on Windows), as the program's own
// paths are: one file is one string in the library and the configuration.
QStringList ChosenFiles(const PictureFileDialog& dialog) {
  QStringList files = dialog.selectedFiles();
  for (QString& file : files) file = QDir::toNativeSeparators(file);
  if (!files.isEmpty()) RememberPictureFolder(files.first());
  return files;
}

}  // namespace

QString ChoosePictureFile(QWidget* parent, const QString& currentPicture) {
  PictureFileDialog dialog(parent, false);
  dialog.setDirectory(PictureDialogFolder(currentPicture));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = ChosenFiles(dialog);
  return files.isEmpty() ? QString() : files.first();
}

QStringList ChoosePictureFiles(QWidget* parent) {
  PictureFileDialog dialog(parent, true);
  dialog.setDirectory(PictureDialogFolder(QString()));
  if (dialog.exec() != QDialog::Accepted) return {};
  return ChosenFiles(dialog);
}

}  // namespace tapestra
