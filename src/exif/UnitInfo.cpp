#include "exif/UnitInfo.h"

#include <QComboBox>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "exif/ExifData.h"
#include "platform/picture/HeifReader.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/FileBytes.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Utf8Path.h"
#include "ui_UnitInfo.h"

namespace tapestra {

namespace {

// The reader needs the whole file; no picture we show comes near this.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
// The dialog's width as laid out in UnitInfo.ui (a client area of 355 × 335), and the distances
// the controls keep from the right and bottom edges there when the dialog is enlarged.
constexpr int kLaidOutWidth = 355;
constexpr int kButtonRight = 355 - 270;
constexpr int kButtonBottom = 335 - 302;
constexpr int kMemoRight = 355 - (128 + 217);
constexpr int kExifRight = 355 - (8 + 337);
constexpr int kExifBottom = 335 - (128 + 163);
// The monitor list sits left of the button, on its row.
constexpr int kComboGap = 8;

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

std::vector<MonitorPicture> MonitorPictures(const std::vector<Monitor>& monitors,
                                            const std::vector<std::string>& pictures) {
  std::vector<MonitorPicture> out;
  if (monitors.size() < 2 || pictures.size() < 2) return out;
  const Monitor* primary = PrimaryMonitor(monitors);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Monitor& m = monitors[i];
    std::string label = "モニター" + std::to_string(i + 1) + ": ";
    if (!m.name.empty()) label += m.name + " ";
    label += std::to_string(m.pixels.width) + "×" + std::to_string(m.pixels.height);
    if (&m == primary) label += " (プライマリ)";
    out.push_back({std::move(label), pictures[i % pictures.size()], &m == primary});
  }
  return out;
}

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
  connect(ui_->ComboMonitor, &QComboBox::activated, this, [this] { ComboMonitorChange(); });
  ui_->ComboMonitor->hide();
  // A dialog that can be enlarged would otherwise get minimise and maximise boxes.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  SetHeight(kHeightWithExif);
}

TFormInfo::~TFormInfo() = default;

void TFormInfo::TrayIcon1DblClick(const std::string& CurrentPicture,
                                  std::vector<MonitorPicture> monitors) {
  monitors_ = std::move(monitors);
  ui_->ComboMonitor->clear();
  std::string shown = CurrentPicture;
  for (const MonitorPicture& m : monitors_) {
    ui_->ComboMonitor->addItem(QString::fromStdString(m.label));
    if (m.primary) {
      ui_->ComboMonitor->setCurrentIndex(ui_->ComboMonitor->count() - 1);
      shown = m.path;
    }
  }
  ui_->ComboMonitor->setVisible(!monitors_.empty());
  if (Fill(shown)) exec();
}

void TFormInfo::ComboMonitorChange() {
  const int index = ui_->ComboMonitor->currentIndex();
  if (index < 0 || index >= static_cast<int>(monitors_.size())) return;
  Fill(monitors_[static_cast<std::size_t>(index)].path);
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
  // The name as UTF-8: path::string() would give the system's narrow code page on Windows.
  const std::string name = PathUtf8(Utf8Path(CurrentPicture).filename());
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
  // Another kind of file gets a diagnosis, which is not shown; a HEIF photo's Exif block is
  // shown as a JPEG's would be.
  std::vector<std::uint8_t> tiff;
  if (AnalyzeExif(file.data.get(), file.size, settings, ExifStrings) ||
      (ReadHeifExif(file.data.get(), file.size, tiff) &&
       AnalyzeExifTiff(tiff.data(), tiff.size(), settings, ExifStrings))) {
    ui_->MemoExif->setPlainText(DumpText(ExifStrings));
  }

  const bool exif = !ui_->MemoExif->document()->isEmpty();
  ui_->MemoExif->setVisible(exif);
  SetHeight(exif ? kHeightWithExif : kHeightWithoutExif);
}

void TFormInfo::SetHeight(int outerHeight) {
  outerHeight_ = outerHeight;
  ApplyHeight();
}

// The heights are the window's outer ones, title bar and border included; the window manager
// adds those around the client area. Until it has framed the window the frame counts as
// nothing. With the Exif text the dialog may be enlarged (a camera file has many more lines
// than fit); the laid-out width and the height above stay the smallest.
void TFormInfo::ApplyHeight() {
  const int client = std::max(1, outerHeight_ - frameHeight_);
  if (ui_->MemoExif->isHidden()) {
    setFixedSize(kLaidOutWidth, client);
  } else {
    setMinimumSize(kLaidOutWidth, client);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kLaidOutWidth, client);
  }
  PlaceControls();
}

void TFormInfo::PlaceControls() {
  const int w = width(), h = height();
  ui_->MemoInfo->resize(w - kMemoRight - ui_->MemoInfo->x(), ui_->MemoInfo->height());
  ui_->MemoExif->resize(w - kExifRight - ui_->MemoExif->x(), h - kExifBottom - ui_->MemoExif->y());
  ui_->ButtonOK->move(w - kButtonRight, h - kButtonBottom);
  const int comboX = ui_->ComboMonitor->x();
  ui_->ComboMonitor->setGeometry(comboX, ui_->ButtonOK->y(),
                                 std::max(1, ui_->ButtonOK->x() - kComboGap - comboX),
                                 ui_->ButtonOK->height());
}

// Asked of the window itself: the widget's own copy of the frame is not renewed when the
// window manager frames the window.
void TFormInfo::FollowFrame() {
  const QMargins margins = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  const int frame = margins.top() + margins.bottom();
  if (frame == frameHeight_) return;
  frameHeight_ = frame;
  ApplyHeight();
}

void TFormInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FollowFrame();
  lookForFrame_ = true;
  FormShow();
}

// The window manager says how tall its frame is when it frames the window, which is before the
// window is first painted; no event tells of it, so the first painting after showing looks
// again.
void TFormInfo::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!std::exchange(lookForFrame_, false)) return;
  QTimer::singleShot(0, this, [this] { FollowFrame(); });
}

void TFormInfo::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls();
}

void TFormInfo::FormShow() {
  raise();
  activateWindow();
}

void TFormInfo::ButtonOKClick() {
  accept();
}

}  // namespace tapestra
