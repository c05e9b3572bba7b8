#include "library/PicturesModels.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace tapestra {

namespace {

QVariant Heading(const char* text, int role, bool bold) {
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromUtf8(text);
    case Qt::FontRole: {
      if (!bold) return {};
      QFont font;
      font.setBold(true);
      return font;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
      return {};
  }
}

}  // namespace

LibraryTableModel::LibraryTableModel(const PictureDatabase& db, int columns, QObject* parent)
    : QAbstractTableModel(parent), db_(db), columns_(columns) {}

int LibraryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

// The library tells us after its rows have changed; the views re-read everything anyway.
void LibraryTableModel::reset() {
  beginResetModel();
  forgetRows();
  recount();
  endResetModel();
}

void LibraryTableModel::rowsChanged(int first, int last) {
  forgetRows();
  if (countChanged() || first > last || first < 0 || last >= rowCount()) return reset();
  emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

CategoriesModel::CategoriesModel(const PictureDatabase& db, QObject* parent)
    : LibraryTableModel(db, 1, parent) {}

int CategoriesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : db_.categoryCount();
}

QVariant CategoriesModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const auto row = db_.categoryAt(index.row());
  return row ? QVariant(QString::fromStdString(row->name)) : QVariant();
}

QVariant CategoriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section != 0) return {};
  return Heading("グループ名称", role, true);
}

PicturesModel::PicturesModel(const PictureDatabase& db, QObject* parent)
    : LibraryTableModel(db, 2, parent), rows_(db.pictureCount()) {}

int PicturesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant PicturesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::Alignment(
        (index.column() == PathColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  const bool shown = role == Qt::DisplayRole || role == Qt::ToolTipRole;
  const bool look = role == Qt::ForegroundRole || role == Qt::FontRole;
  if (!shown && !look) return {};
  const auto row = db_.pictureAt(index.row());
  if (!row) return {};
  if (look) {
    if (!missing(*row)) return {};
    if (role == Qt::ForegroundRole) return QPalette().brush(QPalette::Disabled, QPalette::Text);
    QFont font;
    font.setStrikeOut(index.column() == PathColumn);
    return font;
  }
  if (index.column() == PathColumn) {
    const QString path = QString::fromStdString(row->path);
    if (role == Qt::ToolTipRole && missing(*row)) {
      return path + QStringLiteral("\n（ファイルが見つかりません）");
    }
    return path;
  }
  if (role == Qt::ToolTipRole) return {};
  return QString::number(row->enabled);
}

bool PicturesModel::missing(const Picture& picture) const {
  const auto it = missing_.find(picture.id);
  if (it != missing_.end()) return it->second;
  const bool gone = !db_.fileExists(picture.path);
  missing_.emplace(picture.id, gone);
  return gone;
}

QVariant PicturesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (section == PathColumn) return Heading("イメージファイル", role, false);
  if (section == EnabledColumn) return Heading("有効", role, false);
  return {};
}

void PicturesModel::recount() {
  rows_ = db_.pictureCount();
}

bool PicturesModel::countChanged() const {
  return rows_ != db_.pictureCount();
}

}  // namespace tapestra
