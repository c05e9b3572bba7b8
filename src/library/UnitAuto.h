#pragma once

// The auto-change dialog: the group the rotation draws from, the order and the timing. A
// group picked, the all-groups switch and the shuffle command act at once; the order and
// timing controls act, are stored (section Auto) and restart the schedule only through the
// close button. The window's close box applies none of them.

#include <QDialog>
#include <memory>

#include "core/AppCore.h"
#include "library/PictureDatabase.h"
#include "platform/system/MessageBox.h"

namespace Ui {
class TFormAuto;
}

namespace tapestra {

class TFormAuto final : public QDialog {
 public:
  // db is the picture library the program entry owns; the group list reads it.
  TFormAuto(AppCore& core, MessageBox& box, PictureDatabase& db, QWidget* parent = nullptr);
  ~TFormAuto() override;

  void FormShow();
  void ComboBoxCategoriesChange();
  void ButtonCloseClick();
  void PMAPopup();
  void PMA_AllCategoriesClick();
  void PMA_ShuffleClick();
  // Writes section Auto of the configuration file.
  void WriteIni();

 protected:
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void connectControls();

  AppCore& core_;
  MessageBox& box_;
  PictureDatabase& db_;
  std::unique_ptr<Ui::TFormAuto> ui_;
};

}  // namespace tapestra
