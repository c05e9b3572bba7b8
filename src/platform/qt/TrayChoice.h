#pragma once

// Which tray icon to keep up, from what the session offers. Free of Qt so the table is tested
// without a display or a bus.
//
// Qt decides once per process whether its tray icon speaks StatusNotifierItem (D-Bus) or
// XEmbed: at the first tray call, by whether a StatusNotifier host is registered then. Its icon
// follows restarts of the tray it chose, but never moves to the other kind. So the Qt icon is
// made only once some tray exists, and when it is an XEmbed icon while only a StatusNotifier
// host is left, our own StatusNotifierItem stands in for it.

namespace tapestra {

enum class TrayKind { None, XEmbed, StatusNotifier };

struct TrayState {
  bool xembedTray = false;           // an owner of the _NET_SYSTEM_TRAY_Sn selection
  bool statusNotifierHost = false;   // a watcher that reports a registered host
  TrayKind qtIcon = TrayKind::None;  // the kind of the Qt icon made so far
};

struct TrayPlan {
  TrayKind qtIcon = TrayKind::None;  // the Qt icon's kind after this step (made when it was None)
  bool ownItem = false;              // our own StatusNotifierItem is registered
  bool shown = false;                // some tray shows one of the two
};

constexpr TrayPlan PlanTray(const TrayState& s) {
  TrayPlan plan;
  plan.qtIcon = s.qtIcon;
  if (plan.qtIcon == TrayKind::None) {
    // Qt looks for a StatusNotifier host first, like this.
    if (s.statusNotifierHost) {
      plan.qtIcon = TrayKind::StatusNotifier;
    } else if (s.xembedTray) {
      plan.qtIcon = TrayKind::XEmbed;
    }
  }
  plan.ownItem = plan.qtIcon == TrayKind::XEmbed && !s.xembedTray && s.statusNotifierHost;
  const bool qtShown = (plan.qtIcon == TrayKind::XEmbed && s.xembedTray) ||
                       (plan.qtIcon == TrayKind::StatusNotifier && s.statusNotifierHost);
  plan.shown = qtShown || plan.ownItem;
  return plan;
}

}  // namespace tapestra
