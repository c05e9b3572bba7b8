#pragma once

#include <string>

namespace tapestra {

// Why the desktop refused a change, for the user: the kind, told once per run, and what ran
// short in the user's words ("swaybg が見つかりません。壁紙を設定できません").
struct DesktopRefusal {
  std::string kind;  // e.g. "swaybg-missing"; empty when nothing was refused
  std::string message;
  friend bool operator==(const DesktopRefusal&, const DesktopRefusal&) = default;
};

}  // namespace tapestra
