#pragma once

// The auto-change dialog: the group the rotation draws from, the order and the timing. The
// group list always shows the user's own choice; while the time of day or the desktop's mode
// puts another group in force, a line below the switching choices names it. A
// group picked, the all-groups switch and the shuffle command act at once; the order and
// timing controls act, are stored (section Auto) and restart the schedule only through the
// close button. The window's close box applies none of them.

#include <QDialog>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

#include "core/AppCore.h"
#include "library/PictureDatabase.h"
#include "library/TimeGroupTable.h"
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
  // One row per monitor: its name and size, and its group or the program's (the first entry).
  void fillMonitorGroups(const std::vector<std::string>& groups);
  // The rows' choices over the stored ones (monitors not plugged in now keep theirs).
  MonitorGroupList chosenMonitorGroups() const;
  // The rows mean something only while each monitor shows its own picture.
  void offerMonitorGroups();
  // The group switching: by choice, time of day or light and dark, and their editors.
  void showGroupPlan(const QStringList& names);
  GroupPlan chosenGroupPlan() const;
  void enableGroupEditors();

  AppCore& core_;
  MessageBox& box_;
  PictureDatabase& db_;
  std::unique_ptr<Ui::TFormAuto> ui_;
  std::vector<std::pair<std::string, QComboBox*>> monitorCombos_;
  std::unique_ptr<TimeGroupTable> timeGroups_;
};

}  // namespace tapestra
