#include "library/UnitAuto.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <algorithm>

#include "core/Scheduler.h"
#include "library/ReportErrors.h"
#include "ui_UnitAuto.h"

namespace tapestra {

namespace {

// A choice the desktop cannot honour (one picture on every monitor, no lock screen of its own
// to set): kept for another desktop, but it cannot be made here, and the box says why.
void OfferWhere(QCheckBox* box, bool possible, const QString& why) {
  box->setEnabled(possible);
  box->setToolTip(possible ? QString() : why);
}

}  // namespace

TFormAuto::TFormAuto(AppCore& core, MessageBox& box, PictureDatabase& db, QWidget* parent)
    : QDialog(parent), core_(core), box_(box), db_(db), ui_(std::make_unique<Ui::TFormAuto>()) {
  ui_->setupUi(this);
  timeGroups_ = std::make_unique<TimeGroupTable>(ui_->TableTimeGroups);
  connectControls();
}

TFormAuto::~TFormAuto() = default;

void TFormAuto::connectControls() {
  connect(ui_->PMA, &QMenu::aboutToShow, this, [this] { PMAPopup(); });
  const auto guarded = [this](void (TFormAuto::*handler)()) {
    return [this, handler] { ReportErrors(box_, [&] { (this->*handler)(); }); };
  };
  connect(ui_->PMA_Shuffle, &QAction::triggered, this, guarded(&TFormAuto::PMA_ShuffleClick));
  connect(ui_->PMA_AllCategories, &QAction::triggered, this,
          guarded(&TFormAuto::PMA_AllCategoriesClick));
  connect(ui_->ButtonClose, &QPushButton::clicked, this, guarded(&TFormAuto::ButtonCloseClick));
  // Every choice of the user, also of the entry already shown (which restarts the rotation
  // and, on a new library, is the only way to choose the first group); filling the list
  // chooses nothing.
  connect(ui_->ComboBoxCategories, &QComboBox::activated, this,
          guarded(&TFormAuto::ComboBoxCategoriesChange));
  connect(ui_->CheckBoxPerMonitor, &QCheckBox::toggled, this, [this] { offerMonitorGroups(); });
  connect(ui_->ButtonTimeGroupAdd, &QPushButton::clicked, this, [this] { timeGroups_->Add(); });
  connect(ui_->ButtonTimeGroupDel, &QPushButton::clicked, this,
          [this] { timeGroups_->RemoveSelected(); });
  connect(ui_->groupByButtons, &QButtonGroup::buttonToggled, this,
          [this] { enableGroupEditors(); });
}

void TFormAuto::fillMonitorGroups(const std::vector<std::string>& groups) {
  while (ui_->monitorGroups->rowCount() > 0) ui_->monitorGroups->removeRow(0);
  monitorCombos_.clear();
  const std::vector<MonitorInfo> monitors = core_.changer().Monitors().list;
  for (const MonitorInfo& monitor : monitors) {
    // A monitor without a name cannot be found again at the next start.
    if (monitor.name.empty()) continue;
    auto* combo = new QComboBox(ui_->GroupBoxMonitors);
    combo->addItem(QStringLiteral("（全体と同じグループ）"));
    for (const std::string& group : groups) combo->addItem(QString::fromStdString(group));
    const std::string own = MonitorGroupOf(core_.settings().MonitorGroups, monitor.name);
    if (!own.empty()) {
      combo->setCurrentIndex(
          std::max(0, combo->findText(QString::fromStdString(own), Qt::MatchExactly)));
    }
    const QString label = QStringLiteral("%1 (%2×%3)")
                              .arg(QString::fromStdString(monitor.name))
                              .arg(monitor.width)
                              .arg(monitor.height);
    ui_->monitorGroups->addRow(new QLabel(label, ui_->GroupBoxMonitors), combo);
    monitorCombos_.emplace_back(monitor.name, combo);
  }
  // One monitor has nothing to tell apart.
  ui_->GroupBoxMonitors->setVisible(monitorCombos_.size() > 1);
  offerMonitorGroups();
}

void TFormAuto::offerMonitorGroups() {
  ui_->GroupBoxMonitors->setEnabled(ui_->CheckBoxPerMonitor->isEnabled() &&
                                    ui_->CheckBoxPerMonitor->isChecked());
}

MonitorGroupList TFormAuto::chosenMonitorGroups() const {
  MonitorGroupList groups = core_.settings().MonitorGroups;
  for (const auto& [monitor, combo] : monitorCombos_) {
    SetMonitorGroup(groups, monitor,
                    combo->currentIndex() > 0 ? combo->currentText().toStdString() : "");
  }
  return groups;
}

void TFormAuto::showGroupPlan(const QStringList& names) {
  const GroupPlan plan = GroupPlanOf(core_.settings());
  ui_->RadioButtonGroupChosen->setChecked(plan.by == GroupBy::Chosen);
  ui_->RadioButtonGroupTime->setChecked(plan.by == GroupBy::TimeOfDay);
  ui_->RadioButtonGroupLightDark->setChecked(plan.by == GroupBy::LightDark);
  timeGroups_->Fill(plan.timeGroups, names);
  ui_->SpinEditLatitude->setValue(plan.latitude);
  ui_->SpinEditLongitude->setValue(plan.longitude);
  // A group the library no longer has stays shown, so that closing keeps it.
  const auto fill = [&names](QComboBox* box, const std::string& group) {
    box->clear();
    box->addItems(names);
    const QString name = QString::fromStdString(group);
    if (!name.isEmpty() && !names.contains(name)) box->addItem(name);
    if (!name.isEmpty()) box->setCurrentText(name);
  };
  fill(ui_->ComboBoxLightGroup, plan.lightGroup);
  fill(ui_->ComboBoxDarkGroup, plan.darkGroup);
  const auto now = core_.ScheduledGroupNow();
  ui_->LabelGroupNow->setText(
      now ? QStringLiteral("いま使っているグループ: ") + QString::fromStdString(*now) : QString());
  enableGroupEditors();
}

GroupPlan TFormAuto::chosenGroupPlan() const {
  GroupPlan plan;
  plan.by = ui_->RadioButtonGroupTime->isChecked()        ? GroupBy::TimeOfDay
            : ui_->RadioButtonGroupLightDark->isChecked() ? GroupBy::LightDark
                                                          : GroupBy::Chosen;
  plan.timeGroups = timeGroups_->Entries();
  plan.latitude = ui_->SpinEditLatitude->value();
  plan.longitude = ui_->SpinEditLongitude->value();
  plan.lightGroup = ui_->ComboBoxLightGroup->currentText().toStdString();
  plan.darkGroup = ui_->ComboBoxDarkGroup->currentText().toStdString();
  return plan;
}

void TFormAuto::enableGroupEditors() {
  const bool byTime = ui_->RadioButtonGroupTime->isChecked();
  const bool byMode = ui_->RadioButtonGroupLightDark->isChecked();
  const std::initializer_list<QWidget*> timeEditors{
      ui_->TableTimeGroups,  ui_->ButtonTimeGroupAdd, ui_->ButtonTimeGroupDel,
      ui_->SpinEditLatitude, ui_->SpinEditLongitude,  ui_->LabelLatitude,
      ui_->LabelLongitude};
  for (QWidget* editor : timeEditors) editor->setEnabled(byTime);
  const std::initializer_list<QWidget*> modeEditors{ui_->ComboBoxLightGroup, ui_->ComboBoxDarkGroup,
                                                    ui_->LabelLightGroup, ui_->LabelDarkGroup};
  for (QWidget* editor : modeEditors) editor->setEnabled(byMode);
}

void TFormAuto::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormAuto::contextMenuEvent(QContextMenuEvent* event) {
  ui_->PMA->popup(event->globalPos());
  event->accept();
}

void TFormAuto::FormShow() {
  raise();
  activateWindow();
  const Settings& s = core_.settings();

  ui_->ComboBoxCategories->clear();
  int selected = 0;
  std::vector<std::string> groups;
  QStringList names;
  for (int row = 0; row < db_.categoryCount(); ++row) {
    const auto group = db_.categoryAt(row);
    const std::string name = group ? group->name : std::string();
    groups.push_back(name);
    names << QString::fromStdString(name);
    if (name == s.Category) selected = row;  // the last of equal names wins
  }
  ui_->ComboBoxCategories->addItems(names);
  if (ui_->ComboBoxCategories->count() > 0) ui_->ComboBoxCategories->setCurrentIndex(selected);
  // The walk over the groups ends back on the first one.
  db_.SelectCategory(0);

  ui_->RadioButtonSeq->setChecked(s.RB_Seq);
  ui_->RadioButtonRnd->setChecked(s.RB_Rnd);
  ui_->CheckBoxShuffle->setChecked(s.Shuffle);
  ui_->CheckBoxPerMonitor->setChecked(s.PerMonitor);
  OfferWhere(ui_->CheckBoxPerMonitor, core_.changer().ShowsPicturePerMonitor(),
             QStringLiteral("このデスクトップはすべてのモニターに同じ画像を表示するため、"
                            "モニターごとに別の画像は選べません"));
  ui_->CheckBoxPortrait->setChecked(s.PortraitToPortrait);
  fillMonitorGroups(groups);
  ui_->CheckBoxPauseOnBattery->setChecked(s.PauseOnBattery);
  ui_->CheckBoxLockScreen->setChecked(s.LockScreen);
  OfferWhere(ui_->CheckBoxLockScreen, core_.changer().SetsLockScreen(),
             QStringLiteral("このデスクトップにはプログラムから設定できるロック画面の画像が"
                            "ないため、選べません"));
  // A hand-edited file may set several timing flags (ChangeHr=1 added beside ChangeOS=1): the
  // button shown is the mode in force, the first true flag in the scheduler's order, so that
  // closing the dialog unchanged keeps it. The group stops excluding while it is filled, or a
  // button checked earlier could not be cleared.
  const TimingMode mode = DecidingMode(s);
  ui_->timingButtons->setExclusive(false);
  ui_->RadioButtonHr->setChecked(mode == TimingMode::Hourly);
  ui_->RadioButton10min->setChecked(mode == TimingMode::Every10);
  ui_->RadioButton30min->setChecked(mode == TimingMode::Every30);
  ui_->RadioButtonOS->setChecked(mode == TimingMode::None && s.RB_OS);
  ui_->RadioButtonInt->setChecked(mode == TimingMode::Interval);
  ui_->RadioButtonDay->setChecked(mode == TimingMode::Daily);
  ui_->timingButtons->setExclusive(true);
  ui_->SpinEditH->setValue(s.IntH);
  ui_->SpinEditM->setValue(s.IntM);
  ui_->SpinEditDayH->setValue(s.DayH);
  ui_->SpinEditDayM->setValue(s.DayM);
  ui_->CheckBoxOmit->setChecked(s.CB_Omit);
  ui_->SpinEditFmH->setValue(s.FM_H);
  ui_->SpinEditFmM->setValue(s.FM_M);
  ui_->SpinEditToH->setValue(s.TO_H);
  ui_->SpinEditToM->setValue(s.TO_M);
  showGroupPlan(names);
}

void TFormAuto::ComboBoxCategoriesChange() {
  ui_->PMA_AllCategories->setChecked(false);
  core_.ChooseGroup(ui_->ComboBoxCategories->currentText().toStdString());
}

void TFormAuto::ButtonCloseClick() {
  if (ui_->RadioButtonInt->isChecked() && ui_->SpinEditH->value() == 0 &&
      ui_->SpinEditM->value() == 0) {
    box_.warning("張替タイミング(指定時間後)が指定されていません");
    return;
  }
  OrderAndTiming chosen;
  chosen.RB_Seq = ui_->RadioButtonSeq->isChecked();
  chosen.RB_Rnd = ui_->RadioButtonRnd->isChecked();
  chosen.Shuffle = ui_->CheckBoxShuffle->isChecked();
  chosen.RB_Hr = ui_->RadioButtonHr->isChecked();
  chosen.RB_10 = ui_->RadioButton10min->isChecked();
  chosen.RB_30 = ui_->RadioButton30min->isChecked();
  chosen.RB_OS = ui_->RadioButtonOS->isChecked();
  chosen.RB_Int = ui_->RadioButtonInt->isChecked();
  chosen.IntH = ui_->SpinEditH->value();
  chosen.IntM = ui_->SpinEditM->value();
  chosen.RB_Day = ui_->RadioButtonDay->isChecked();
  chosen.DayH = ui_->SpinEditDayH->value();
  chosen.DayM = ui_->SpinEditDayM->value();
  chosen.CB_Omit = ui_->CheckBoxOmit->isChecked();
  chosen.FM_H = ui_->SpinEditFmH->value();
  chosen.FM_M = ui_->SpinEditFmM->value();
  chosen.TO_H = ui_->SpinEditToH->value();
  chosen.TO_M = ui_->SpinEditToM->value();
  chosen.PerMonitor = ui_->CheckBoxPerMonitor->isChecked();
  chosen.PauseOnBattery = ui_->CheckBoxPauseOnBattery->isChecked();
  chosen.LockScreen = ui_->CheckBoxLockScreen->isChecked();
  chosen.PortraitToPortrait = ui_->CheckBoxPortrait->isChecked();
  chosen.MonitorGroups = chosenMonitorGroups();
  core_.ApplyOrderAndTiming(chosen);
  core_.ApplyGroupPlan(chosenGroupPlan());
  // No group chosen yet: the one shown in the list. With an empty list there is none to take
  // and the rotation stays as it is.
  if (core_.settings().Category.empty() && ui_->ComboBoxCategories->currentIndex() >= 0) {
    core_.SetActiveGroup(ui_->ComboBoxCategories->currentText().toStdString());
  }
  core_.RestartSchedule();
  WriteIni();
  accept();
}

void TFormAuto::PMAPopup() {
  // The model's order, not the button the user may just have clicked in this dialog.
  ui_->PMA_Shuffle->setEnabled(core_.settings().RB_Rnd);
  ui_->PMA_AllCategories->setChecked(core_.settings().AllCategories);
}

void TFormAuto::PMA_AllCategoriesClick() {
  // The action has already inverted its check mark.
  core_.SetAllCategories(ui_->PMA_AllCategories->isChecked());
}

void TFormAuto::PMA_ShuffleClick() {
  core_.LoadPictures();
  core_.RandomizeList(core_.Pictures());
}

void TFormAuto::WriteIni() {
  core_.WriteAutoIni();
}

}  // namespace tapestra
