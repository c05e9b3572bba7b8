#include "settings/UnitSettings.h"

#include <QColorDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QListView>
#include <QShowEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "core/ChangeHook.h"
#include "core/Configuration.h"
#include "core/ScopeGuard.h"
#include "ui_UnitSettings.h"

namespace tapestra {
namespace {

QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor FromQColor(const QColor& c) {
  return MakeColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue()));
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// A colour swatch is a flat button filled with its colour; the colour is kept on it too.
void SetSwatch(QPushButton* swatch, TColor color) {
  swatch->setProperty("color", color);
  swatch->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid "
                                       "palette(dark); }")
                            .arg(ToQColor(color).name()));
}

TColor SwatchColor(const QPushButton* swatch) {
  return swatch->property("color").toInt();
}

std::optional<TColor> StandardColorDialog(QWidget* parent, TColor initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

// The face at size 14: the size is not used, the dialog only needs one to show a sample.
QFont FaceAt14(const std::string& face) {
  QFont font(Text(face));
  font.setPointSize(14);
  return font;
}

std::optional<std::string> StandardFaceDialog(QWidget* parent, const std::string& face) {
  QFontDialog dialog(parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setCurrentFont(FaceAt14(face));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont().family().toStdString();
}

// Qt's font dialog preselects a face's first style when the face names its plain style
// otherwise than Qt does ("Book"), so OK alone would turn an upright read-out oblique: the
// style with the wanted weight and slant is chosen in the dialog's style list.
void SelectStyle(QFontDialog& dialog, bool bold, bool italic) {
  const QFont current = dialog.currentFont();
  if (current.bold() == bold && current.italic() == italic) return;
  const QString family = current.family();
  const QStringList styles = QFontDatabase::styles(family);
  for (const QString& style : styles) {
    const QFont candidate = QFontDatabase::font(family, style, 14);
    if (candidate.bold() != bold || candidate.italic() != italic) continue;
    for (QListView* list : dialog.findChildren<QListView*>()) {
      QAbstractItemModel* model = list->model();
      if (model == nullptr || model->rowCount() != styles.size()) continue;
      for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == style) {
          list->setCurrentIndex(model->index(row, 0));
          return;
        }
      }
    }
  }
}

// The read-out's colour is not the font dialog's business: it has its own swatch.
std::optional<ClockFont> StandardClockFontDialog(QWidget* parent, const ClockFont& initial) {
  QFontDialog dialog(parent);
  dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts);
  QFont font = FaceAt14(initial.name);
  font.setBold(initial.bold);
  font.setItalic(initial.italic);
  font.setUnderline(initial.underline);
  font.setStrikeOut(initial.strikeOut);
  dialog.setCurrentFont(font);
  SelectStyle(dialog, initial.bold, initial.italic);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QFont chosen = dialog.selectedFont();
  return ClockFont{chosen.family().toStdString(), chosen.bold(), chosen.italic(),
                   chosen.underline(), chosen.strikeOut()};
}

}  // namespace

TFormSettings::TFormSettings(Settings& settings, SettingsEffects& effects, const Clock& clock,
                             MessageBox& box, QWidget* parent)
    : QDialog(parent),
      chooseColor(StandardColorDialog),
      chooseFaceName(StandardFaceDialog),
      chooseClockFont(StandardClockFontDialog),
      ui_(std::make_unique<Ui::TFormSettings>()),
      editor_(settings, effects, clock, box),
      box_(box) {
  ui_->setupUi(this);
  connectControls();
  FormCreate();
}

TFormSettings::~TFormSettings() = default;

ScopeGuard<std::function<void()>> TFormSettings::Quietly() {
  loading_ = true;
  return ScopeGuard<std::function<void()>>([this] { loading_ = false; });
}

void TFormSettings::run(const std::function<void()>& handler) {
  if (loading_) return;
  try {
    handler();
  } catch (const std::exception& e) {
    box_.error(e.what());
  }
}

void TFormSettings::connectControls() {
  auto& ui = *ui_;
  const auto on = [this](auto* sender, auto signal, auto handler) {
    connect(sender, signal, this, [this, handler] { run([this, handler] { handler(); }); });
  };
  using Combo = QComboBox;
  using Spin = QSpinBox;
  on(ui.ComboBoxStyle, &Combo::currentIndexChanged, [this] { ComboBoxStyleChange(); });
  on(ui.ComboBoxResize, &Combo::currentIndexChanged, [this] { ComboBoxResizeChange(); });
  on(ui.EditAfterChange, &QLineEdit::textChanged, [this] { EditAfterChangeChange(); });
  on(ui.RadioButtonSingle, &QRadioButton::clicked, [this] { RadioButtonSingleClick(); });
  on(ui.PanelColor, &QPushButton::clicked, [this] { PanelColorClick(); });
  on(ui.RadioButtonBright, &QRadioButton::clicked,
     [this] { RadioButtonPictureClick(PictureColor::Bright); });
  on(ui.RadioButtonDark, &QRadioButton::clicked,
     [this] { RadioButtonPictureClick(PictureColor::Dark); });
  on(ui.RadioButtonAverage, &QRadioButton::clicked,
     [this] { RadioButtonPictureClick(PictureColor::Average); });

  on(ui.ButtonCalendarFontName, &QPushButton::clicked, [this] { ButtonCalendarFontNameClick(); });
  on(ui.ButtonCalendarHolidayFontName, &QPushButton::clicked,
     [this] { ButtonCalendarHolidayFontNameClick(); });
  const std::pair<QCheckBox*, bool Settings::*> flags[] = {
      {ui.CheckBoxGengo, &Settings::CalendarGengo},
      {ui.CheckBoxHoliday, &Settings::CalendarShowHoliday},
      {ui.CheckBoxOtherMonth, &Settings::CalendarShowOtherMonth},
      {ui.CheckBoxMonthBold, &Settings::CalendarMonthBold},
      {ui.CheckBoxDayBold, &Settings::CalendarDayBold},
      {ui.CheckBoxDateBold, &Settings::CalendarDateBold},
  };
  for (const auto& [box, field] : flags) {
    on(box, &QCheckBox::clicked, [this, box, field] { CheckBoxCalendarClick(box, field); });
  }
  on(ui.ComboBoxMonthStyle, &Combo::currentIndexChanged, [this] { ComboBoxMonthStyleChange(); });
  on(ui.ComboBoxDayStyle, &Combo::currentIndexChanged, [this] { ComboBoxDayStyleChange(); });
  on(ui.SpinEditCalendarTransparent, &Spin::valueChanged,
     [this] { SpinEditCalendarTransparentChange(); });
  for (const auto& [swatch, which] : calendarSwatches()) {
    on(swatch, &QPushButton::clicked,
       [this, swatch = swatch, which = which] { PanelColorCalendarClick(swatch, which); });
  }
  on(ui.PanelColorCalendarBack, &QPushButton::clicked, [this] { PanelColorCalendarBackClick(); });

  for (QRadioButton* size : {ui.RadioButtonSmall, ui.RadioButtonMiddle, ui.RadioButtonLarge}) {
    on(size, &QRadioButton::clicked, [this, size] { RadioButtonSizeClick(size); });
  }
  on(ui.SpinEditBGType, &Spin::valueChanged, [this] { SpinEditBGTypeChange(); });
  on(ui.SpinEditHandType, &Spin::valueChanged, [this] { SpinEditHandTypeChange(); });
  on(ui.SpinEditHandLength, &Spin::valueChanged, [this] { SpinEditHandLengthChange(); });
  on(ui.PanelColorHur, &QPushButton::clicked, [this] { PanelColorHurClick(); });
  on(ui.PanelColorSec, &QPushButton::clicked, [this] { PanelColorSecClick(); });
  on(ui.SpinEditClockTransparent, &Spin::valueChanged,
     [this] { SpinEditClockTransparentChange(); });
  on(ui.CheckBoxDigit, &QCheckBox::clicked, [this] { CheckBoxDigitClick(); });
  on(ui.ButtonClockFontName, &QPushButton::clicked, [this] { ButtonClockFontNameClick(); });
  on(ui.PanelClockFontColor, &QPushButton::clicked, [this] { PanelClockFontColorClick(); });

  connect(ui.StringGridSpecial, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            if (row != previousRow && row >= 0)
              run([this, row] { StringGridSpecialSelectCell(row); });
          });
  on(ui.ButtonAdd, &QPushButton::clicked, [this] { ButtonAddClick(); });
  on(ui.ButtonReplace, &QPushButton::clicked, [this] { ButtonReplaceClick(); });
  on(ui.ButtonDel, &QPushButton::clicked, [this] { ButtonDelClick(); });
  on(ui.SpeedButtonUp, &QToolButton::clicked, [this] { SpeedButtonUpClick(); });
  on(ui.SpeedButtonDn, &QToolButton::clicked, [this] { SpeedButtonDnClick(); });
  connect(ui.CheckBoxYear, &QCheckBox::toggled, this, [this](bool on) { showYearBox(on); });
  on(ui.ButtonClose, &QPushButton::clicked, [this] { ButtonCloseClick(); });

  // The special days tab rebuilds its grid whenever it comes into view, and the grid's
  // columns share its width.
  ui.TabSheetSpecial->installEventFilter(this);
  ui.StringGridSpecial->viewport()->installEventFilter(this);
}

bool TFormSettings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->TabSheetSpecial && event->type() == QEvent::Show) {
    run([this] { TabSheetSpecialShow(); });
  } else if (watched == ui_->StringGridSpecial->viewport() && event->type() == QEvent::Resize) {
    setColumnWidths();
  }
  return QDialog::eventFilter(watched, event);
}

void TFormSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormSettings::FormCreate() {
  SetSwatch(ui_->PanelColor, editor_.effects().GetBackground());
  setColumnWidths();
  ui_->PageControl1->setCurrentIndex(0);
  // Without a readable hand-shape file there is still type 0, drawn as the clock's default.
  ui_->SpinEditHandType->setMaximum(std::max(0, editor_.effects().CountHands() - 1));
  const int thisYear = editor_.ThisYear();
  ui_->SpinEditYear->setRange(thisYear, thisYear + 5);
  ui_->SpinEditYear->setValue(thisYear);
  // The year box keeps its place while hidden, so the month and day do not move under the
  // mouse when it appears.
  QSizePolicy yearPolicy = ui_->SpinEditYear->sizePolicy();
  yearPolicy.setRetainSizeWhenHidden(true);
  ui_->SpinEditYear->setSizePolicy(yearPolicy);
  // Nor does the label's longer caption push them to the right.
  showYearBox(true);
  ui_->LabelDate->setMinimumWidth(ui_->LabelDate->sizeHint().width());
  showYearBox(false);
  loadControls();
}

void TFormSettings::loadControls() {
  const Settings& s = editor_.settings();
  auto& ui = *ui_;
  const auto quiet = Quietly();
  ui.ButtonCalendarFontName->setText(Text(s.CalendarFontName));
  ui.ButtonCalendarHolidayFontName->setText(Text(s.CalendarHolidayFontName));
  ui.ButtonClockFontName->setText(Text(s.ClockFontName));
  ui.ComboBoxStyle->setCurrentIndex(s.WallpaperStyleNo);
  ui.EditAfterChange->setText(Text(s.AfterChangeCommand));
  showCommandError(SplitHookCommand(s.AfterChangeCommand).error);
  ui.RadioButtonSingle->setChecked(s.BackgroundSingle);
  ui.RadioButtonBright->setChecked(s.BackgroundBright);
  ui.RadioButtonDark->setChecked(s.BackgroundDark);
  ui.RadioButtonAverage->setChecked(s.BackgroundAverage);
  ui.CheckBoxGengo->setChecked(s.CalendarGengo);
  ui.CheckBoxHoliday->setChecked(s.CalendarShowHoliday);
  ui.CheckBoxOtherMonth->setChecked(s.CalendarShowOtherMonth);
  ui.ComboBoxMonthStyle->setCurrentIndex(s.CalendarMonthStyleIndex);
  ui.CheckBoxMonthBold->setChecked(s.CalendarMonthBold);
  ui.ComboBoxDayStyle->setCurrentIndex(s.CalendarDayStyleIndex);
  ui.CheckBoxDayBold->setChecked(s.CalendarDayBold);
  ui.CheckBoxDateBold->setChecked(s.CalendarDateBold);
  ui.SpinEditCalendarTransparent->setValue(100 - s.CalendarTransparentValue);
  ui.SpinEditClockTransparent->setValue(100 - s.ClockTransparentValue);
  ui.SpinEditBGType->setValue(s.BGType);
  ui.SpinEditHandType->setValue(s.HandType);
  ui.SpinEditHandLength->setValue(s.HandLength);
  for (const auto& [swatch, which] : calendarSwatches()) {
    SetSwatch(swatch, editor_.effects().GetCalendarColor(which));
  }
  SetSwatch(ui.PanelColorCalendarBack, s.AlphaBlendColor);
  SetSwatch(ui.PanelColorHur, s.ColorHur);
  SetSwatch(ui.PanelColorSec, s.ColorSec);
  SetSwatch(ui.PanelClockFontColor, s.ClockFontColor);
  ui.CheckBoxDigit->setChecked(s.ShowDigit);
  QRadioButton* size = ui.RadioButtonMiddle;
  if (s.ClockSize == ui.RadioButtonSmall->property("tag").toInt()) {
    size = ui.RadioButtonSmall;
  } else if (s.ClockSize == ui.RadioButtonLarge->property("tag").toInt()) {
    size = ui.RadioButtonLarge;
  }
  size->setChecked(true);
}

void TFormSettings::FormShow() {
  raise();
  activateWindow();
  const auto quiet = Quietly();
  ui_->ComboBoxResize->setCurrentText(ResizeModeName(editor_.settings().ResizeMode));
}

void TFormSettings::ComboBoxStyleChange() {
  editor_.SetWallpaperStyle(ui_->ComboBoxStyle->currentIndex());
}

void TFormSettings::ComboBoxResizeChange() {
  editor_.SetResizeMode(ui_->ComboBoxResize->currentText().toStdString());
}

void TFormSettings::EditAfterChangeChange() {
  showCommandError(editor_.SetAfterChangeCommand(ui_->EditAfterChange->text().toStdString()));
}

void TFormSettings::showCommandError(const std::string& error) {
  ui_->LabelAfterChangeError->setText(Text(error));
  ui_->LabelAfterChangeError->setVisible(!error.empty());
}

void TFormSettings::RadioButtonSingleClick() {
  if (!ui_->RadioButtonSingle->isChecked()) return;
  const auto chosen = chooseColor(this, SwatchColor(ui_->PanelColor));
  if (chosen) SetSwatch(ui_->PanelColor, *chosen);
  editor_.SetSingleBackground(chosen);
}

void TFormSettings::PanelColorClick() {
  // Checking by program does not click, so the colour dialog opens once.
  ui_->RadioButtonSingle->setChecked(true);
  RadioButtonSingleClick();
}

void TFormSettings::RadioButtonPictureClick(PictureColor which) {
  editor_.SetPictureBackground(which);
}

void TFormSettings::ButtonCalendarFontNameClick() {
  if (const auto face = chooseFaceName(this, editor_.settings().CalendarFontName)) {
    ui_->ButtonCalendarFontName->setText(Text(*face));
    editor_.SetCalendarFontName(ui_->ButtonCalendarFontName->text().toStdString());
  }
}

void TFormSettings::ButtonCalendarHolidayFontNameClick() {
  if (const auto face = chooseFaceName(this, editor_.settings().CalendarHolidayFontName)) {
    ui_->ButtonCalendarHolidayFontName->setText(Text(*face));
    editor_.SetCalendarHolidayFontName(ui_->ButtonCalendarHolidayFontName->text().toStdString());
  }
}

void TFormSettings::CheckBoxCalendarClick(QCheckBox* box, bool Settings::*field) {
  editor_.SetCalendarFlag(field, box->isChecked());
}

void TFormSettings::ComboBoxMonthStyleChange() {
  editor_.SetCalendarStyle(&Settings::CalendarMonthStyleIndex,
                           ui_->ComboBoxMonthStyle->currentIndex());
}

void TFormSettings::ComboBoxDayStyleChange() {
  editor_.SetCalendarStyle(&Settings::CalendarDayStyleIndex, ui_->ComboBoxDayStyle->currentIndex());
}

void TFormSettings::SpinEditCalendarTransparentChange() {
  editor_.SetCalendarTransparency(ui_->SpinEditCalendarTransparent->value());
}

std::vector<std::pair<QPushButton*, CalendarColor>> TFormSettings::calendarSwatches() const {
  const auto& ui = *ui_;
  return {{ui.PanelColorMonth, CalendarColor::Month},
          {ui.PanelColorDay, CalendarColor::Day},
          {ui.PanelColorWeekday, CalendarColor::Weekday},
          {ui.PanelColorSunday, CalendarColor::Sunday},
          {ui.PanelColorSaturday, CalendarColor::Saturday},
          {ui.PanelColorHoliday, CalendarColor::Holiday},
          {ui.PanelColorSpecial, CalendarColor::Special},
          {ui.PanelColorToday, CalendarColor::Today}};
}

void TFormSettings::PanelColorCalendarClick(QPushButton* swatch, CalendarColor which) {
  if (const auto chosen = chooseColor(this, SwatchColor(swatch))) {
    SetSwatch(swatch, *chosen);
    editor_.SetCalendarColor(which, *chosen);
  }
}

void TFormSettings::PanelColorCalendarBackClick() {
  if (const auto chosen = chooseColor(this, SwatchColor(ui_->PanelColorCalendarBack))) {
    SetSwatch(ui_->PanelColorCalendarBack, *chosen);
    editor_.SetCalendarBackdropColor(*chosen);
  }
}

void TFormSettings::RadioButtonSizeClick(QObject* button) {
  editor_.SetClockSize(button->property("tag").toInt());
}

void TFormSettings::SpinEditBGTypeChange() {
  editor_.SetBGType(ui_->SpinEditBGType->value());
}

void TFormSettings::SpinEditHandTypeChange() {
  editor_.SetHandType(ui_->SpinEditHandType->value());
}

void TFormSettings::SpinEditHandLengthChange() {
  editor_.SetHandLength(ui_->SpinEditHandLength->value());
}

void TFormSettings::PanelColorHurClick() {
  if (const auto chosen = chooseColor(this, SwatchColor(ui_->PanelColorHur))) {
    SetSwatch(ui_->PanelColorHur, *chosen);
    editor_.SetHandColor(*chosen);
  }
}

void TFormSettings::PanelColorSecClick() {
  if (const auto chosen = chooseColor(this, SwatchColor(ui_->PanelColorSec))) {
    SetSwatch(ui_->PanelColorSec, *chosen);
    editor_.SetSecondHandColor(*chosen);
  }
}

void TFormSettings::SpinEditClockTransparentChange() {
  editor_.SetClockTransparency(ui_->SpinEditClockTransparent->value());
}

void TFormSettings::CheckBoxDigitClick() {
  editor_.SetShowDigit(ui_->CheckBoxDigit->isChecked());
}

void TFormSettings::ButtonClockFontNameClick() {
  if (const auto chosen = chooseClockFont(this, ClockFontOf(editor_.settings()))) {
    ui_->ButtonClockFontName->setText(Text(chosen->name));
    ClockFont font = *chosen;
    font.name = ui_->ButtonClockFontName->text().toStdString();
    editor_.SetClockFont(font);
  }
}

void TFormSettings::PanelClockFontColorClick() {
  if (const auto chosen = chooseColor(this, SwatchColor(ui_->PanelClockFontColor))) {
    SetSwatch(ui_->PanelClockFontColor, *chosen);
    editor_.SetClockFontColor(*chosen);
  }
}

void TFormSettings::setColumnWidths() {
  // Half of the client width less 12 each, ties to even.
  const int width = ui_->StringGridSpecial->viewport()->width();
  const int column = static_cast<int>(std::nearbyint((width - 12) / 2.0));
  ui_->StringGridSpecial->setColumnWidth(0, column);
  ui_->StringGridSpecial->setColumnWidth(1, column);
}

int TFormSettings::selectedRow() const {
  return ui_->StringGridSpecial->currentRow();
}

void TFormSettings::fillGrid(int selected) {
  const std::vector<std::string>& days = editor_.settings().SpecialDays;
  QTableWidget* grid = ui_->StringGridSpecial;
  const auto quiet = Quietly();
  grid->clearContents();
  // No entries, no rows: an empty row would show highlighted, as if it were one.
  grid->setRowCount(static_cast<int>(days.size()));
  for (std::size_t i = 0; i < days.size(); ++i) {
    const SpecialDayText row = SplitSpecialDay(days[i]);
    grid->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Text(row.date)));
    grid->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Text(row.caption)));
  }
  if (selected >= 0 && selected < grid->rowCount()) grid->setCurrentCell(selected, 0);
}

void TFormSettings::showRow(int row) {
  const std::vector<std::string>& days = editor_.settings().SpecialDays;
  if (row < 0 || static_cast<std::size_t>(row) >= days.size()) return;
  const std::string& entry = days[static_cast<std::size_t>(row)];
  const int thisYear = editor_.ThisYear();
  const SpecialDayFieldsResult shown = FieldsOfRow(SplitSpecialDay(entry), thisYear);
  if (shown.badPart) {
    box_.warning(BadSpecialDayMessage(entry, *shown.badPart));
    return;
  }
  if (!shown.fields) return;
  shown_ = *shown.fields;
  auto& ui = *ui_;
  const auto quiet = Quietly();
  ui.SpinEditYear->setRange(thisYear, thisYear + 5);
  ui.SpinEditYear->setValue(shown_.year);
  ui.CheckBoxYear->setChecked(shown_.hasYear);
  showYearBox(shown_.hasYear);
  ui.SpinEditMonth->setValue(shown_.month);
  ui.SpinEditDay->setValue(shown_.day);
  ui.EditCaption->setText(Text(shown_.memo));
}

void TFormSettings::showYearBox(bool shown) {
  ui_->SpinEditYear->setVisible(shown);
  ui_->LabelDate->setText(shown ? QStringLiteral("年/月/日") : QStringLiteral("月/日"));
}

SpecialDayFields TFormSettings::editedFields() const {
  SpecialDayFields f;
  f.hasYear = ui_->CheckBoxYear->isChecked();
  f.year = ui_->SpinEditYear->value();
  f.month = ui_->SpinEditMonth->value();
  f.day = ui_->SpinEditDay->value();
  f.memo = ui_->EditCaption->text().toStdString();
  return KeepHeldYear(shown_, f);
}

void TFormSettings::TabSheetSpecialShow() {
  fillGrid(0);
  showRow(0);
}

void TFormSettings::StringGridSpecialSelectCell(int row) {
  showRow(row);
}

// Add, Replace and the arrows leave the editing controls as the user set them; Delete shows
// the row that takes the selection.
void TFormSettings::ButtonAddClick() {
  // The selection stays; the new row is brought into view.
  const int selected = std::max(0, selectedRow());
  const int added = editor_.AddSpecialDay(MakeSpecialDay(editedFields()));
  fillGrid(selected);
  ui_->StringGridSpecial->scrollToItem(ui_->StringGridSpecial->item(added, 0));
}

void TFormSettings::ButtonReplaceClick() {
  if (const auto row = editor_.ReplaceSpecialDay(selectedRow(), MakeSpecialDay(editedFields()))) {
    fillGrid(*row);
  }
}

void TFormSettings::ButtonDelClick() {
  if (const auto row = editor_.DeleteSpecialDay(selectedRow())) {
    fillGrid(*row);
    showRow(*row);
  }
}

void TFormSettings::SpeedButtonUpClick() {
  if (const auto row = editor_.MoveSpecialDayUp(selectedRow())) fillGrid(*row);
}

void TFormSettings::SpeedButtonDnClick() {
  if (const auto row = editor_.MoveSpecialDayDown(selectedRow())) fillGrid(*row);
}

void TFormSettings::ButtonCloseClick() {
  WriteIni();
  accept();
}

void TFormSettings::WriteIni() {
  // A hand-edited value outside a spin box's range is written as the box holds it.
  Settings& s = editor_.settings();
  s.BGType = ui_->SpinEditBGType->value();
  s.HandType = ui_->SpinEditHandType->value();
  s.HandLength = ui_->SpinEditHandLength->value();
  editor_.WriteIni();
}

}  // namespace tapestra
