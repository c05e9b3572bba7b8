#include "platform/qt/PictureFileDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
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
  // Our own decoders first (phones' HEIC, the web's WebP and AVIF, JPEG XL among them), then
  // whatever Qt's image plugins add. Qt's dialog matches them regardless of case.
  QStringList patterns{"*.bmp", "*.dib",  "*.jpg",  "*.jpeg", "*.jpe", "*.jfif", "*.gif",
                       "*.png", "*.webp", "*.heic", "*.heif", "*.hif", "*.avif", "*.jxl"};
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

PictureFolderDialog::PictureFolderDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("フォルダを追加")) {
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly);
  subfolders_ = new QCheckBox(QStringLiteral("サブフォルダも"), this);
  subfolders_->setObjectName(QStringLiteral("CheckBoxSubfolders"));
  subfolders_->setChecked(true);
  keep_ = new QCheckBox(QStringLiteral("自動で更新"), this);
  keep_->setObjectName(QStringLiteral("CheckBoxKeep"));
  keep_->setToolTip(QStringLiteral("フォルダに増えた画像を追加し、消えた画像を外します"));
  // A row of their own below Qt's rows of file name and type.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    auto* row = new QHBoxLayout;
    row->addWidget(subfolders_);
    row->addWidget(keep_);
    row->addStretch(1);
    grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
  }
}

FolderChoice ChoosePictureFolder(QWidget* parent) {
  PictureFolderDialog dialog(parent);
  dialog.setDirectory(PictureDialogFolder(QString()));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList folders = dialog.selectedFiles();
  if (folders.isEmpty()) return {};
  LastPictureFolder() = folders.first();
  return FolderChoice{QDir::toNativeSeparators(folders.first()), dialog.subfolders()->isChecked(),
                      dialog.keep()->isChecked()};
}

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
