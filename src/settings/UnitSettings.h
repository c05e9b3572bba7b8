#pragma once

// The display settings dialog: wallpaper style, background colour and filter, the calendar's
// fonts, names and backdrop, the special days, and the clock's size, dial, hands, backdrop
// and read-out. Made once at start-up, after the configuration is read and the widgets
// exist; its controls keep their state between showings. Every control changes the settings
// model at once and the affected part shows it; only the close button writes the
// configuration, the window's close box keeps the changes for this run.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ScopeGuard.h"
#include "settings/SettingsEditor.h"
#include "settings/SpecialDayList.h"

class QPushButton;
class QCheckBox;

namespace Ui {
class TFormSettings;
}

namespace tapestra {

class TFormSettings final : public QDialog {
 public:
  TFormSettings(Settings& settings, SettingsEffects& effects, const Clock& clock, MessageBox& box,
                QWidget* parent = nullptr);
  ~TFormSettings() override;

  // The standard colour and font dialogs, replaceable in tests: the choice, or nothing when
  // cancelled.
  std::function<std::optional<TColor>(QWidget* parent, TColor initial)> chooseColor;
  // The calendar's fonts: only the face name is taken.
  std::function<std::optional<std::string>(QWidget* parent, const std::string& face)>
      chooseFaceName;
  // The read-out: fixed-pitch faces, with underline and strike-out.
  std::function<std::optional<ClockFont>(QWidget* parent, const ClockFont& initial)>
      chooseClockFont;

  void FormCreate();
  void FormShow();

  void ComboBoxStyleChange();
  void ComboBoxResizeChange();
  void EditAfterChangeChange();
  void RadioButtonSingleClick();
  void PanelColorClick();
  void RadioButtonPictureClick(PictureColor which);
  void ButtonCalendarFontNameClick();
  void ButtonCalendarHolidayFontNameClick();
  void CheckBoxCalendarClick(QCheckBox* box, bool Settings::*field);
  void ComboBoxMonthStyleChange();
  void ComboBoxDayStyleChange();
  void SpinEditCalendarTransparentChange();
  void PanelColorCalendarClick(QPushButton* swatch, CalendarColor which);
  void PanelColorCalendarBackClick();
  void RadioButtonSizeClick(QObject* button);
  void SpinEditBGTypeChange();
  void SpinEditHandTypeChange();
  void SpinEditHandLengthChange();
  void PanelColorHurClick();
  void PanelColorSecClick();
  void SpinEditClockTransparentChange();
  void CheckBoxDigitClick();
  void ButtonClockFontNameClick();
  void PanelClockFontColorClick();

  void TabSheetSpecialShow();
  void StringGridSpecialSelectCell(int row);
  void ButtonAddClick();
  void ButtonReplaceClick();
  void ButtonDelClick();
  void SpeedButtonUpClick();
  void SpeedButtonDnClick();

  void ButtonCloseClick();
  // Writes sections Settings and SpecialDays.
  void WriteIni();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControls();
  // The swatches of the calendar's text colours and the colour each one sets.
  std::vector<std::pair<QPushButton*, CalendarColor>> calendarSwatches() const;
  void loadControls();
  // The grid from SpecialDays, one row per entry (one empty row for none), row selected.
  void fillGrid(int selected);
  void showRow(int row);
  // The year box and the date label follow the check box 年を指定.
  void showYearBox(bool shown);
  // Under the command field: what keeps the command from running, if anything.
  void showCommandError(const std::string& error);
  SpecialDayFields editedFields() const;
  void setColumnWidths();
  int selectedRow() const;
  // Runs a handler unless the controls are being loaded; an error is shown, not let into
  // the event loop.
  void run(const std::function<void()>& handler);
  // Filling controls by program: their change signals run no handler until the guard ends.
  ScopeGuard<std::function<void()>> Quietly();

  std::unique_ptr<Ui::TFormSettings> ui_;
  SettingsEditor editor_;
  MessageBox& box_;
  bool loading_ = false;
  // The fields of the row shown last, for the year it holds beyond the year box's range.
  SpecialDayFields shown_;
};

}  // namespace tapestra
