#include "clock/ClockPictures.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <utility>

// Registers the resources compiled into this library: a static library's registration is
// left out by the linker unless something refers to it.
static void InitClockResources() {
  Q_INIT_RESOURCE(clock);
}

namespace tapestra {
namespace {

constexpr int kMasterSize = 128;

void EnsureResources() {
  static const bool done = (InitClockResources(), true);
  (void)done;
}

QImage LoadMaster(const QString& name, int size) {
  EnsureResources();
  // The plain master as it is; every other size from the 2x one, so 160 pixels stay sharp
  // and smaller sizes average four times the pixels.
  const bool plain = size == kMasterSize;
  QImage master(QStringLiteral(":/clock/%1%2.png").arg(name, plain ? "" : "@2x"));
  if (master.isNull()) return {};
  // Qt reads "@2x" in the name as a device pixel ratio of 2; the callers count pixels.
  master.setDevicePixelRatio(1);
  master = master.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (master.width() == size && master.height() == size) return master;
  return master.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Flatten(const QImage& picture, const QColor& under) {
  QImage flat(picture.size(), QImage::Format_RGB888);
  flat.fill(under);
  QPainter painter(&flat);
  painter.drawImage(0, 0, picture);
  return flat;
}

}  // namespace

QImage DialPicture(std::int32_t bgType, int size) {
  if (!HasDial(bgType) || size <= 0) return {};
  return LoadMaster(QStringLiteral("dial-%1").arg(bgType, 2, 10, QLatin1Char('0')), size);
}

QImage GetFrame(std::int32_t bgType) {
  const QImage dial = DialPicture(bgType, kMasterSize);
  return dial.isNull() ? QImage() : Flatten(dial, Qt::white);
}

QImage BackdropPicture(int size) {
  return size > 0 ? LoadMaster(QStringLiteral("backdrop"), size) : QImage();
}

QImage BackdropOnBlack() {
  return Flatten(BackdropPicture(kMasterSize), Qt::black);
}

QByteArray ShippedHandsData() {
  EnsureResources();
  QFile file(QStringLiteral(":/clock/Hands.dat"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ClockLayers::ClockLayers(HandTables hands, const ClockLook& look) : face_(std::move(hands)) {
  SetLook(look);
}

ClockLayers::~ClockLayers() = default;

void ClockLayers::SetLook(const ClockLook& look) {
  look_ = look;
  look_.ClockSize = ClampClockSize(look.ClockSize);
  face_.SetClientSize(look_.ClockSize, look_.ClockSize);
  Rebuild();
}

void ClockLayers::Rebuild() {
  const int size = look_.ClockSize;
  dial_ = DialPicture(look_.BGType, size);
  hour_ = std::make_unique<QImageCanvas>(size, size);
  minute_ = std::make_unique<QImageCanvas>(size, size);
  second_ = std::make_unique<QImageCanvas>(size, size);
  const DigitBox& box = face_.Digit();
  digit_ = std::make_unique<QImageCanvas>(box.width, box.height);
  underDirty_ = dirty_ = true;
}

void ClockLayers::DrawHourAndMinute(int hour, int minute) {
  face_.PutTanshin(*hour_, HourHandValue(hour, minute), look_);
  face_.PutChoshin(*minute_, minute, look_);
  underDirty_ = dirty_ = true;
}

void ClockLayers::DrawSecond(int second) {
  face_.PutByoshin(*second_, second, look_);
  dirty_ = true;
}

void ClockLayers::DrawDigit(int hour, int minute, int second) {
  face_.PutDigit(*digit_, hour, minute, second, look_);
  underDirty_ = dirty_ = true;
}

void ClockLayers::DrawAll(int hour, int minute, int second) {
  DrawHourAndMinute(hour, minute);
  if (look_.ShowDigit) DrawDigit(hour, minute, second);
  DrawSecond(second);
}

void ClockLayers::ComposeUnderSecond() {
  const int size = look_.ClockSize;
  under_ = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
  under_.fill(Qt::transparent);
  QPainter painter(&under_);
  if (!dial_.isNull()) painter.drawImage(0, 0, dial_);
  if (look_.ShowDigit) {
    // The read-out box replaces the dial where it lies, see-through where nothing is drawn.
    const DigitBox& box = face_.Digit();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(box.left, box.top, digit_->Image());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  painter.drawImage(0, 0, hour_->Image());
  painter.drawImage(0, 0, minute_->Image());
  underDirty_ = false;
}

const QImage& ClockLayers::Composed() {
  if (!dirty_) return composed_;
  // Most seconds only the second hand moved: everything under it is kept from the last time.
  if (underDirty_) ComposeUnderSecond();
  composed_ = under_.copy();
  QPainter painter(&composed_);
  painter.drawImage(0, 0, second_->Image());
  painter.end();
  dirty_ = false;
  return composed_;
}

}  // namespace tapestra
