#pragma once

#include "platform/system/MessageBox.h"

namespace tapestra {

// Modal Qt message boxes; needs a QApplication.
class QtMessageBox final : public MessageBox {
 public:
  // On the way out after SIGTERM nobody may be there to click a box, and the session waits
  // for us: from then on messages go to standard error.
  void toStandardError() { toStandardError_ = true; }

  void error(const std::string& text) override;
  void warning(const std::string& text) override;
  void information(const std::string& text) override;

 private:
  void show(int icon, const std::string& text, int button) const;
  bool toStandardError_ = false;
};

}  // namespace tapestra
