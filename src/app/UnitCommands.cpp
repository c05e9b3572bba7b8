#include "app/UnitCommands.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <iostream>

#include "ui_UnitCommands.h"

namespace tapestra {
namespace {

const QString kButtonPrefix = QStringLiteral("Button_");
const QString kEntryPrefix = QStringLiteral("PM_");

}  // namespace

TFormCommands::TFormCommands(const QMenu& menu, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormCommands>()) {
  ui_->setupUi(this);
  for (QToolButton* button : findChildren<QToolButton*>()) {
    const QString name = button->objectName();
    if (!name.startsWith(kButtonPrefix)) continue;
    const QString entry = kEntryPrefix + name.mid(kButtonPrefix.size());
    auto* action = menu.findChild<QAction*>(entry);
    if (action == nullptr) {
      // A button whose entry was renamed or dropped: shown disabled rather than doing nothing.
      std::cerr << "tapestra: the tray menu has no entry " << entry.toStdString() << '\n';
      button->setEnabled(false);
      continue;
    }
    button->setDefaultAction(action);
  }
}

TFormCommands::~TFormCommands() = default;

void TFormCommands::ShowCommands() {
  show();
  raise();
  activateWindow();
}

}  // namespace tapestra
