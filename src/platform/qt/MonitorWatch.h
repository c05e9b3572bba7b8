#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

class QScreen;

namespace tapestra {

// Says once, a moment after the last change of a burst, that the monitors changed: one
// added or removed, the primary one changed, or one moved, resized, rotated or rescaled. Qt's
// screens follow RandR on X11 and the compositor's outputs on Wayland; docking a laptop sends
// a dozen such signals within a few hundred milliseconds, and the wallpaper is composed once.
class MonitorWatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSettleMs = 400;

  explicit MonitorWatch(std::function<void()> changed, int settleMs = kSettleMs,
                        QObject* parent = nullptr);

  // A change seen: the callback runs settleMs after the last one.
  void noteChange();
  // Also listens to the display system itself: when the descriptor is readable, takeChanges
  // reads it and says whether the monitors changed. The descriptor stays open while watched.
  void follow(int descriptor, std::function<bool()> takeChanges);

 private:
  void watch(QScreen* screen);
  // A screen that went away says nothing more; one that comes (back) is watched anew.
  void forget(QScreen* screen);

  std::function<void()> changed_;
  QTimer settle_;
  std::unique_ptr<QSocketNotifier> displayEvents_;
  std::function<bool()> takeChanges_;
};

}  // namespace tapestra
