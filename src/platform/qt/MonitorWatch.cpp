#include "platform/qt/MonitorWatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace tapestra {

MonitorWatch::MonitorWatch(std::function<void()> changed, int settleMs, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  settle_.setSingleShot(true);
  settle_.setInterval(settleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    if (changed_) changed_();
  });
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr) return;
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    watch(screen);
    noteChange();
  });
  connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
    forget(screen);
    noteChange();
  });
  connect(app, &QGuiApplication::primaryScreenChanged, this, &MonitorWatch::noteChange);
}

void MonitorWatch::noteChange() {
  settle_.start();
}

void MonitorWatch::follow(int descriptor, std::function<bool()> takeChanges) {
  takeChanges_ = std::move(takeChanges);
  displayEvents_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  connect(displayEvents_.get(), &QSocketNotifier::activated, this, [this] {
    if (takeChanges_()) noteChange();
  });
}

void MonitorWatch::forget(QScreen* screen) {
  if (screen != nullptr) disconnect(screen, nullptr, this, nullptr);
}

void MonitorWatch::watch(QScreen* screen) {
  // Once per screen, also when Qt announces one it had announced before.
  forget(screen);
  connect(screen, &QScreen::geometryChanged, this, &MonitorWatch::noteChange);
  connect(screen, &QScreen::orientationChanged, this, &MonitorWatch::noteChange);
  // A new scale factor shows as a new logical resolution.
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, &MonitorWatch::noteChange);
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, &MonitorWatch::noteChange);
}

}  // namespace tapestra
