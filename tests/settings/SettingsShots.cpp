// Pictures of the display settings dialog for a look by eye: every tab at its 268 × 441 size,
// with a few special days, saved as PNG files into the folder given.
//
//   QT_QPA_PLATFORM=offscreen settings_dialog_shots /tmp/shots

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "core/Fakes.h"
#include "settings/UnitSettings.h"

namespace tapestra {
namespace {

class QuietEffects final : public SettingsEffects {
 public:
  void ChangeWallpaper(const std::string&) override {}
  void ChangeBackground(TColor) override {}
  TColor GetBackground() override { return 0x6B4F2F; }
  std::optional<TColor> GetPictureColor(const std::string&, PictureColor) override { return 0; }
  bool CalendarShown() override { return false; }
  void RedrawCalendar() override {}
  void ApplyCalendarBackdrop() override {}
  TColor GetCalendarColor(CalendarColor which) override {
    const TColor colors[] = {0, 0x800000, 0, 255, 0xFF0000, 0x800080, 17919, 36095};
    return colors[static_cast<int>(which)];
  }
  void SetCalendarColor(CalendarColor, TColor) override {}
  void SaveCalendar() override {}
  bool ClockShown() override { return false; }
  std::int32_t CountHands() override { return 4; }
  void ChangeClockSize() override {}
  void GetFrame() override {}
  void RedrawHands() override {}
  void ApplyDigit() override {}
  void ApplyClockBackdrop() override {}
};

}  // namespace
}  // namespace tapestra

int main(int argc, char* argv[]) {
  using namespace tapestra;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: settings_dialog_shots FOLDER\n");
    return 2;
  }
  QTranslator qtJapanese;
  if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtJapanese);
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());

  Settings settings;
  settings.SpecialDays = {"2021/5/3,家族の記念日", "1/1,元日のお祝い", "12/24,クリスマスイブ",
                          "7/7"};
  QuietEffects effects;
  testing::FakeClock clock(testing::At(2021, 3, 15, 10, 0));
  testing::RecordingMessageBox box;
  TFormSettings form(settings, effects, clock, box);
  form.show();
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    QApplication::processEvents();
    const QString name = folder.filePath(QStringLiteral("settings-tab%1.png").arg(i));
    if (!form.grab().save(name)) return 1;
    std::printf("%s %dx%d (needs %dx%d)\n", qPrintable(name), form.width(), form.height(),
                form.minimumSizeHint().width(), form.minimumSizeHint().height());
  }
  // The special days with a row of every year selected: no year box, the date in place.
  tabs->setCurrentIndex(2);
  form.findChild<QTableWidget*>(QStringLiteral("StringGridSpecial"))->setCurrentCell(1, 0);
  QApplication::processEvents();
  const QString everyYear = folder.filePath(QStringLiteral("settings-tab2-every-year.png"));
  if (!form.grab().save(everyYear)) return 1;
  std::printf("%s\n", qPrintable(everyYear));
  // A command after a change that cannot run, with the reason under it.
  tabs->setCurrentIndex(0);
  form.findChild<QLineEdit*>(QStringLiteral("EditAfterChange"))
      ->setText(QStringLiteral("wal -n -i %f > /dev/null"));
  QApplication::processEvents();
  const QString badCommand = folder.filePath(QStringLiteral("settings-tab0-bad-command.png"));
  if (!form.grab().save(badCommand)) return 1;
  std::printf("%s\n", qPrintable(badCommand));
  // The standard dialogs as the buttons open them: taken and cancelled once they are up.
  const char* buttons[] = {"ButtonCalendarFontName", "ButtonClockFontName", "PanelColorHur"};
  for (const char* button : buttons) {
    const QString name = folder.filePath(QStringLiteral("%1.png").arg(QLatin1String(button)));
    QTimer::singleShot(500, [name] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->grab().save(name);
        std::printf("%s\n", qPrintable(name));
        dialog->reject();
      }
    });
    form.findChild<QAbstractButton*>(QLatin1String(button))->click();
  }
  return 0;
}
