#pragma once

#include <QDialog>
#include <memory>

class QMenu;

namespace Ui {
class TFormCommands;
}

namespace tapestra {

// The tray menu's commands as a small window, for sessions where no tray shows the menu; a
// second start of the program brings it up. Each button carries the menu entry it is named
// after (Button_Auto the entry PM_Auto), so its caption, check mark and enabled state are the
// menu's, and a click runs the entry's command.
class TFormCommands : public QDialog {
 public:
  explicit TFormCommands(const QMenu& menu, QWidget* parent = nullptr);
  ~TFormCommands() override;

  // Shown, or brought to the front when it already is.
  void ShowCommands();

 private:
  std::unique_ptr<Ui::TFormCommands> ui_;
};

}  // namespace tapestra
