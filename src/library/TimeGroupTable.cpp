#include "library/TimeGroupTable.h"

#include <QComboBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <algorithm>

namespace tapestra {

namespace {

enum Column { kKind = 0, kTime = 1, kGroup = 2 };
// The kinds in the order of the start's list.
const StartKind kKinds[] = {StartKind::Clock, StartKind::Sunrise, StartKind::Sunset};

}  // namespace

TimeGroupTable::TimeGroupTable(QTableWidget* table) : table_(table) {}

void TimeGroupTable::Fill(const std::vector<TimeGroup>& entries, const QStringList& names) {
  names_ = names;
  table_->setRowCount(0);
  for (const TimeGroup& entry : entries) addRow(table_->rowCount(), entry);
}

void TimeGroupTable::addRow(int row, const TimeGroup& entry) {
  table_->insertRow(row);
  auto* kind = new QComboBox;
  kind->addItems({QStringLiteral("時刻"), QStringLiteral("日の出"), QStringLiteral("日の入り")});
  kind->setCurrentIndex(static_cast<int>(
      std::find(std::begin(kKinds), std::end(kKinds), entry.start.kind) - std::begin(kKinds)));
  auto* time = new QTimeEdit(QTime(entry.start.minute / 60, entry.start.minute % 60));
  time->setDisplayFormat(QStringLiteral("HH:mm"));
  time->setEnabled(entry.start.kind == StartKind::Clock);
  QObject::connect(kind, &QComboBox::currentIndexChanged, time,
                   [time](int index) { time->setEnabled(index == 0); });
  auto* group = new QComboBox;
  group->addItems(names_);
  const QString name = QString::fromStdString(entry.group);
  if (!name.isEmpty() && !names_.contains(name)) group->addItem(name);
  group->setCurrentText(name);
  // The header's own sizing looks at the texts only, not at the editors in the cells; every
  // row's editors are alike.
  table_->setColumnWidth(kKind, kind->sizeHint().width());
  table_->setColumnWidth(kTime, time->sizeHint().width());
  table_->setCellWidget(row, kKind, kind);
  table_->setCellWidget(row, kTime, time);
  table_->setCellWidget(row, kGroup, group);
}

std::vector<TimeGroup> TimeGroupTable::Entries() const {
  std::vector<TimeGroup> entries;
  for (int row = 0; row < table_->rowCount(); ++row) {
    const auto* kind = static_cast<QComboBox*>(table_->cellWidget(row, kKind));
    const auto* time = static_cast<QTimeEdit*>(table_->cellWidget(row, kTime));
    const auto* group = static_cast<QComboBox*>(table_->cellWidget(row, kGroup));
    TimeGroup entry;
    entry.start.kind = kKinds[std::clamp(kind->currentIndex(), 0, 2)];
    if (entry.start.kind == StartKind::Clock)
      entry.start.minute = time->time().hour() * 60 + time->time().minute();
    entry.group = group->currentText().toStdString();
    entries.push_back(std::move(entry));
  }
  return entries;
}

void TimeGroupTable::Add() {
  const int selected = table_->currentRow();
  const int row = selected >= 0 ? selected + 1 : table_->rowCount();
  TimeGroup entry;
  // An hour after the row it follows, where that row has a time.
  const std::vector<TimeGroup> entries = Entries();
  const int before = row - 1;
  entry.start.minute =
      before >= 0 ? (entries[static_cast<std::size_t>(before)].start.minute + 60) % 1440 : 6 * 60;
  if (!names_.isEmpty()) entry.group = names_.front().toStdString();
  addRow(row, entry);
  table_->setCurrentCell(row, kGroup);
}

void TimeGroupTable::RemoveSelected() {
  if (const int row = table_->currentRow(); row >= 0) table_->removeRow(row);
}

}  // namespace tapestra
