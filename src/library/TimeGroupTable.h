#pragma once

// The rows of the auto-change dialog's 時間帯ごとのグループ: each a start (a time of the clock,
// 日の出 or 日の入り), its time and a group, as editors in the declared table.

#include <QStringList>
#include <vector>

#include "core/GroupSchedule.h"

class QTableWidget;

namespace tapestra {

class TimeGroupTable {
 public:
  explicit TimeGroupTable(QTableWidget* table);

  // The rows for these entries, their groups chosen from names (a name the library no longer
  // has stays choosable, so that closing the dialog keeps it).
  void Fill(const std::vector<TimeGroup>& entries, const QStringList& names);
  std::vector<TimeGroup> Entries() const;
  // A new row after the selected one (or at the end): an hour after it, the first group.
  void Add();
  void RemoveSelected();

 private:
  void addRow(int row, const TimeGroup& entry);

  QTableWidget* table_;
  QStringList names_;
};

}  // namespace tapestra
