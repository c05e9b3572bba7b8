#include "exif/UnitInfo.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "exif/ExifData.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/FileBytes.h"
#include "platform/system/MessageBox.h"
#include "ui_UnitInfo.h"

namespace tapestra {

namespace {

// The reader needs the whole file; no picture we show comes near this.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
// The button keeps its distance from the right and bottom edges as laid out in UnitInfo.ui.
constexpr int kButtonRight = 355 - 270;
constexpr int kButtonBottom = 335 - 302;

// The dump's items as lines: an item's own line breaks (CR LF, CR or LF) start new lines, and
// NUL characters, which end many ASCII values, are left out.
QString DumpText(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    for (std::size_t i = 0; i < item.size(); ++i) {
      const char c = item[i];
      if (c == '\0') continue;
      if (c == '\r') {
        if (i + 1 < item.size() && item[i + 1] == '\n') ++i;
        text += '\n';
        continue;
      }
      text += c;
    }
    text += '\n';
  }
  if (!text.empty()) text.pop_back();
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap Thumbnail(const Bitmap24& bmp, const QSize& box) {
  if (bmp.empty()) return {};
  const QImage view(bmp.data(), bmp.width(), bmp.height(), static_cast<qsizetype>(bmp.stride()),
                    QImage::Format_BGR888);
  return QPixmap::fromImage(view.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).copy());
}

}  // namespace

TFormInfo::TFormInfo(MessageBox& box, PictureFacts library, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormInfo>()),
      box_(box),
      library_(std::move(library)) {
  ui_->setupUi(this);
  // The information box reads as part of the dialog, not as a field to type in.
  QPalette face = ui_->MemoInfo->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Window));
  ui_->MemoInfo->setPalette(face);
  connect(ui_->ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  SetHeight(kHeightWithExif);
}

TFormInfo::~TFormInfo() = default;

void TFormInfo::TrayIcon1DblClick(const std::string& CurrentPicture) {
  if (Fill(CurrentPicture)) exec();
}

bool TFormInfo::Fill(const std::string& CurrentPicture) {
  try {
    FillSteps(CurrentPicture);
    return true;
  } catch (const std::exception& e) {
    box_.error(e.what());
  }
  return false;
}

void TFormInfo::FillSteps(const std::string& CurrentPicture) {
  const std::string name = std::filesystem::path(CurrentPicture).filename().string();
  const std::string group = library_.GetCategoryName(CurrentPicture);
  const std::string size = library_.GetPictureInfo(CurrentPicture);
  ui_->MemoInfo->clear();
  ui_->MemoExif->clear();
  ui_->MemoInfo->setPlainText(
      QString::fromStdString("File: " + name + "\nCategory: " + group + "\nSize: " + size));

  // Only the thumbnail's size is decoded, so a large photo opens at once.
  Bitmap24 bmp;
  LoadPictureScaled(CurrentPicture, ui_->ImageThumbnail->width(), ui_->ImageThumbnail->height(),
                    bmp);
  ui_->ImageThumbnail->setPixmap(Thumbnail(bmp, ui_->ImageThumbnail->size()));

  FileBytes file;
  if (!ReadFileBytes(CurrentPicture, kMaxFileBytes, file) || !file.complete()) {
    throw std::runtime_error("画像ファイルを開けません: " + CurrentPicture);
  }
  ExifSettings settings;
  settings.TranscodeFm = "UTF8";
  settings.Ambiguous = true;
  std::vector<std::string> ExifStrings;
  // Another kind of file gets a diagnosis, which is not shown.
  if (AnalyzeExif(file.data.get(), file.size, settings, ExifStrings)) {
    ui_->MemoExif->setPlainText(DumpText(ExifStrings));
  }

  const bool exif = !ui_->MemoExif->document()->isEmpty();
  ui_->MemoExif->setVisible(exif);
  SetHeight(exif ? kHeightWithExif : kHeightWithoutExif);
}

void TFormInfo::SetHeight(int height) {
  setFixedSize(355, height);
  ui_->ButtonOK->move(width() - kButtonRight, height - kButtonBottom);
}

void TFormInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormInfo::FormShow() {
  raise();
  activateWindow();
}

void TFormInfo::ButtonOKClick() {
  accept();
}

}  // namespace tapestra
