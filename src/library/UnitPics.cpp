#include "library/UnitPics.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "base/Bitmap24.h"
#include "core/ScopeGuard.h"
#include "library/FolderKeeper.h"
#include "library/FolderScan.h"
#include "library/PicturesModels.h"
#include "library/ReportErrors.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/qt/PictureFileDialog.h"
#include "platform/qt/PicturePreview.h"
#include "platform/system/FolderEntries.h"
#include "ui_UnitPics.h"

namespace tapestra {

namespace {

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The style's default button width would make the window wider than 660 pixels: a button is
// only as wide as its caption needs.
void FitToCaption(QPushButton* button) {
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
}

// Fixed row heights keep a grid over 100 000 rows from measuring any of them.
void FixRowHeights(QTableView* grid) {
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

}  // namespace

TFormPics::TFormPics(AppCore& core, MessageBox& box, PictureDatabase& db, LibraryRotation& rotation,
                     std::function<void()> menuChanged, QWidget* parent)
    : QDialog(parent),
      chooseFiles(ChoosePictureFiles),
      chooseFolder(ChoosePictureFolder),
      core_(core),
      box_(box),
      db_(db),
      rotation_(rotation),
      menuChanged_(std::move(menuChanged)),
      ui_(std::make_unique<Ui::TFormPics>()),
      categoriesModel_(std::make_unique<CategoriesModel>(db)),
      picturesModel_(std::make_unique<PicturesModel>(db)),
      keeper_(std::make_unique<FolderKeeper>(db, [this](RowId category) {
        ReportErrors(box_, [&] { keptGroupChanged(category); });
      })) {
  ui_->setupUi(this);
  connectControls();
  rotation_.setSuspendPreview([this](bool suspended) { ShowPic = !suspended; });
  FormCreate();
}

TFormPics::~TFormPics() {
  rotation_.setSuspendPreview({});
  db_.setListener(nullptr);
  // The views must let go of the models before these are destroyed.
  ui_->DBGridCategories->setModel(nullptr);
  ui_->DBGridPictures->setModel(nullptr);
}

void TFormPics::connectControls() {
  for (QPushButton* button : findChildren<QPushButton*>()) FitToCaption(button);
  ui_->DBGridCategories->setModel(categoriesModel_.get());
  ui_->DBGridPictures->setModel(picturesModel_.get());
  FixRowHeights(ui_->DBGridCategories);
  FixRowHeights(ui_->DBGridPictures);
  QHeaderView* columns = ui_->DBGridPictures->horizontalHeader();
  columns->setSectionResizeMode(PicturesModel::PathColumn, QHeaderView::Stretch);
  columns->setSectionResizeMode(PicturesModel::EnabledColumn, QHeaderView::Fixed);
  columns->resizeSection(PicturesModel::EnabledColumn, 48);
  // The first split; the user moves it from there.
  ui_->Splitter2->setSizes({230, 220});
  ui_->Splitter1->setSizes({230, 430});

  const auto guarded = [this](void (TFormPics::*handler)()) {
    return [this, handler] { ReportErrors(box_, [&] { (this->*handler)(); }); };
  };
  const auto onClick = [&](QAbstractButton* button, void (TFormPics::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, guarded(handler));
  };
  onClick(ui_->ButtonCategoryAdd, &TFormPics::ButtonCategoryAddClick);
  onClick(ui_->ButtonCategoryUpd, &TFormPics::ButtonCategoryUpdClick);
  onClick(ui_->ButtonCategoryDel, &TFormPics::ButtonCategoryDelClick);
  onClick(ui_->SpeedButtonCategoryUp, &TFormPics::SpeedButtonCategoryUpClick);
  onClick(ui_->SpeedButtonCategoryDn, &TFormPics::SpeedButtonCategoryDnClick);
  onClick(ui_->ButtonPictureAdd, &TFormPics::ButtonPictureAddClick);
  onClick(ui_->ButtonFolderAdd, &TFormPics::ButtonFolderAddClick);
  ui_->DBGridPictures->viewport()->setAcceptDrops(true);
  ui_->DBGridPictures->viewport()->installEventFilter(this);
  onClick(ui_->ButtonPictureDel, &TFormPics::ButtonPictureDelClick);
  onClick(ui_->SpeedButtonPictureUp, &TFormPics::SpeedButtonPictureUpClick);
  onClick(ui_->SpeedButtonPictureDn, &TFormPics::SpeedButtonPictureDnClick);
  onClick(ui_->ButtonPictureEnable, &TFormPics::ButtonPictureEnableClick);
  onClick(ui_->ButtonClose, &TFormPics::ButtonCloseClick);
  const auto onTrigger = [&](QAction* action, void (TFormPics::*handler)()) {
    connect(action, &QAction::triggered, this, guarded(handler));
  };
  onTrigger(ui_->PMP_First, &TFormPics::PMP_FirstClick);
  onTrigger(ui_->PMP_Last, &TFormPics::PMP_LastClick);
  onTrigger(ui_->PMP_CheckAvailable, &TFormPics::PMP_CheckAvailableClick);
  onTrigger(ui_->PMP_DisableErase, &TFormPics::PMP_DisableEraseClick);
  onTrigger(ui_->PMP_AllErase, &TFormPics::PMP_AllEraseClick);

  // The grids' current rows drive the cursors; the cursors' moves come back through the
  // listener and are shown without feeding back.
  connect(ui_->DBGridCategories->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (syncingViews_ || !current.isValid()) return;
            ReportErrors(box_, [&] { db_.SelectCategory(current.row()); });
          });
  connect(ui_->DBGridPictures->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (syncingViews_ || !current.isValid()) return;
            ReportErrors(box_, [&] { db_.SelectPicture(current.row()); });
          });
  connect(ui_->DBGridCategories, &QTableView::clicked, this,
          guarded(&TFormPics::DBGridCategoriesCellClick));
  connect(ui_->DBGridPictures, &QTableView::clicked, this,
          guarded(&TFormPics::DBGridPicturesCellClick));
  connect(ui_->DBGridPictures, &QTableView::doubleClicked, this,
          guarded(&TFormPics::DBGridPicturesDblClick));
}

void TFormPics::FormCreate() {
  if (!db_.isOpen()) return;
  db_.setListener(this);
  categoriesModel_->reset();
  picturesModel_->reset();
  showCategoryCursor();
  showPictureCursor();
  const auto current = db_.currentCategory();
  ui_->EditCategory->setText(current ? QString::fromStdString(current->name) : QString());
  ui_->LabelPictureInfo->clear();
  const Settings& s = core_.settings();
  if (s.RB_Seq || s.Shuffle) {
    ReportErrors(box_, [&] { core_.LoadPictures(); });
  } else {
    // The shuffled order read from the file stays, without what was switched off since.
    ReportErrors(box_, [&] { core_.DropPicturesTheLibraryLacks(); });
  }
  // What changed in the kept folders while the program was not running comes in now.
  keeper_->Start();
}

void TFormPics::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) ReportErrors(box_, [&] { FormShow(); });
}

void TFormPics::contextMenuEvent(QContextMenuEvent* event) {
  ui_->PMP->popup(event->globalPos());
  event->accept();
}

void TFormPics::FormShow() {
  raise();
  activateWindow();
  if (!db_.isOpen()) return;
  // The preview is decoded once, below, not also by the reopen.
  ShowPic = false;
  db_.FilterPictures(db_.Category_id());
  ShowPic = true;
  previewPath_.clear();
  ShowPicture(currentPath());
  showPictureCount();
}

void TFormPics::ButtonCloseClick() {
  accept();
}

QString TFormPics::pictureInfoText() const {
  return ui_->LabelPictureInfo->text();
}

std::string TFormPics::currentPath() const {
  const auto current = db_.currentPicture();
  return current ? current->path : std::string();
}

bool TFormPics::isActiveGroup() const {
  const auto current = db_.currentCategory();
  return current && current->name == core_.settings().Category;
}

void TFormPics::showPictureCount() {
  ui_->LabelPictureInfo->setText(QStringLiteral("Pictures: %1.").arg(db_.pictureCount()));
}

// Reloads the rotation, whose walk over the picture cursor leaves it on the last row, and then
// puts the cursor back on the picture the user was working on, so that a second click acts on
// the same picture and not on the last one.
void TFormPics::reloadRotationKeeping(std::optional<RowId> picture) {
  core_.LoadPictures();
  returnTo(picture);
}

// The walk over the groups also left the preview on the group's first picture, and a cursor
// put back on the row where the walk stopped does not move: the current picture is shown in
// any case.
void TFormPics::returnTo(std::optional<RowId> picture) {
  const int row = picture ? db_.pictureRowOf(*picture) : -1;
  if (row >= 0) db_.SelectPicture(row);
  FDTablePicturesAfterScroll();
}

// --- Groups ---------------------------------------------------------------------------------

void TFormPics::ButtonCategoryAddClick() {
  db_.AddCategory(ui_->EditCategory->text().toStdString());
}

// The rotation finds its group by name, the first of that name: renamed without the active
// name, the group would be lost at the next start (or a namesake would take its place), and
// auto-change would quietly show nothing.
void TFormPics::ButtonCategoryUpdClick() {
  const std::string& active = core_.settings().Category;
  const bool rotationGroup =
      !active.empty() && db_.categoryRowOf(active) == db_.currentCategoryRow();
  const auto before = db_.currentCategory();
  const bool firstOfName = before && db_.categoryRowOf(before->name) == db_.currentCategoryRow();
  if (!db_.UpdateCategory(ui_->EditCategory->text().toStdString())) return;
  const std::string renamed = db_.currentCategory()->name;
  if (rotationGroup) core_.RenameActiveGroup(renamed);
  if (firstOfName) core_.RenameScheduledGroup(before->name, renamed);
  // Monitors find their groups by name too; a namesake left behind keeps them.
  if (before && before->name != renamed && db_.categoryRowOf(before->name) < 0) {
    core_.GroupRenamed(before->name, renamed);
  }
}

void TFormPics::ButtonCategoryDelClick() {
  if (db_.categoryCount() == 0) return;
  if (isActiveGroup()) {
    core_.ForgetActiveGroup();
    if (menuChanged_) menuChanged_();
  }
  ShowPicture("");
  const auto deleted = db_.currentCategory();
  db_.DeleteCategory();
  keeper_->Reload();  // the group's kept folders went with it
  if (deleted && db_.categoryRowOf(deleted->name) < 0) core_.GroupDeleted(deleted->name);
}

void TFormPics::DBGridCategoriesCellClick() {
  // With one group a click does not move the cursor, so the scroll handler does not run.
  if (db_.categoryCount() > 1) return;
  const auto current = db_.currentCategory();
  if (current) ui_->EditCategory->setText(QString::fromStdString(current->name));
}

void TFormPics::FDTableCategoriesAfterScroll() {
  const auto current = db_.currentCategory();
  ui_->EditCategory->setText(current ? QString::fromStdString(current->name) : QString());
  const auto first = db_.pictureAt(0);
  ShowPicture(first ? first->path : std::string());
  showPictureCount();
}

void TFormPics::SpeedButtonCategoryUpClick() {
  db_.MoveCategory(PictureDatabase::Direction::Up);
}

void TFormPics::SpeedButtonCategoryDnClick() {
  db_.MoveCategory(PictureDatabase::Direction::Down);
}

// --- Pictures -------------------------------------------------------------------------------

void TFormPics::DBGridPicturesCellClick() {
  ui_->LabelPictureInfo->setText(QString::fromStdString(db_.GetPictureInfo(currentPath())));
}

void TFormPics::DBGridPicturesDblClick() {
  const auto current = db_.currentPicture();
  if (!current) return;
  core_.ShowPictureNow(current->path);
  if (menuChanged_) menuChanged_();
}

void TFormPics::ButtonPictureAddClick() {
  if (db_.categoryCount() == 0) return;
  const QStringList files = chooseFiles ? chooseFiles(this) : QStringList();
  if (files.isEmpty()) return;
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(files.size()));
  for (const QString& file : files) paths.push_back(file.toStdString());
  {
    ShowPic = false;
    const ScopeGuard restore([this] { ShowPic = true; });
    db_.AppendPictures(paths);
    if (const auto group = db_.currentCategory(); group && core_.DrawsFromGroup(group->name))
      core_.LoadPictures();
  }
  PMP_LastClick();
}

void TFormPics::ButtonFolderAddClick() {
  if (db_.categoryCount() == 0) return;
  const FolderChoice choice = chooseFolder ? chooseFolder(this) : FolderChoice{};
  if (choice.folder.isEmpty()) return;
  const QString folder = QDir::cleanPath(QFileInfo(choice.folder).absoluteFilePath());
  const bool complete = AddFilesAndFolders({folder}, choice.subfolders);
  // Kept in step from now on; added again without 自動で更新, no longer.
  const RowId group = db_.Category_id();
  if (choice.keep && complete) {
    db_.KeepFolder(group, folder.toStdString(), choice.subfolders);
    keeper_->Reload();
  } else if (!choice.keep && db_.ForgetFolder(group, folder.toStdString())) {
    keeper_->Reload();
  }
}

bool TFormPics::AddFilesAndFolders(const QStringList& paths, bool subfolders) {
  if (db_.categoryCount() == 0) return false;
  const RowId group = db_.Category_id();
  bool cancelled = false;
  {
    ShowPic = false;
    const ScopeGuard restore([this] { ShowPic = true; });
    QProgressDialog progress(QStringLiteral("画像を探しています…"), QStringLiteral("中止"), 0, 0,
                             this);
    progress.setWindowTitle(QStringLiteral("フォルダを追加"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    int added = 0;
    std::vector<std::string> files;
    const auto addFiles = [&] {
      added += db_.AppendPicturesTo(group, files);
      files.clear();
    };
    for (const QString& path : paths) {
      const std::string name = QDir::cleanPath(path).toStdString();
      if (!IsFolder(name)) {
        if (LooksLikePicture(name)) files.push_back(name);
        continue;
      }
      addFiles();
      ScanOptions options;
      options.root = name;
      options.subfolders = subfolders;
      FolderScan scan(std::move(options));
      QEventLoop wait;
      QTimer tick;
      connect(&tick, &QTimer::timeout, &wait, &QEventLoop::quit);
      tick.start(30);
      for (bool last = false; !last;) {
        last = scan.done();
        files = scan.takeFound();
        addFiles();
        if (progress.wasCanceled()) {
          scan.cancel();
          cancelled = true;
          break;
        }
        progress.setLabelText(QStringLiteral("画像を探しています… %1 枚").arg(added));
        progress.setValue(0);
        if (!last) wait.exec();
      }
      if (cancelled) break;
    }
    if (!cancelled) addFiles();
    if (const auto group = db_.currentCategory(); group && core_.DrawsFromGroup(group->name))
      core_.LoadPictures();
  }
  afterPicturesAdded();
  return !cancelled;
}

void TFormPics::afterPicturesAdded() {
  PMP_LastClick();
}

bool TFormPics::eventFilter(QObject* watched, QEvent* event) {
  if (watched != ui_->DBGridPictures->viewport()) return QDialog::eventFilter(watched, event);
  const auto localFiles = [](const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr) return paths;
    for (const QUrl& url : mime->urls()) {
      if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
  };
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (db_.categoryCount() > 0 && !localFiles(drag->mimeData()).isEmpty()) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = localFiles(drop->mimeData());
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Handled after the drop has ended, so that the source is not kept waiting by a long search.
      QTimer::singleShot(
          0, this, [this, paths] { ReportErrors(box_, [&] { AddFilesAndFolders(paths, true); }); });
      return true;
    }
    default:
      return QDialog::eventFilter(watched, event);
  }
}

// The rotation draws from the group by name (the first group of that name) or from all groups.
bool TFormPics::rotationDrawsFrom(RowId category) const {
  const Settings& s = core_.settings();
  if (s.AllCategories) return true;
  const auto row = db_.categoryAt(db_.categoryRowOf(s.Category));
  return row && row->id == category;
}

// A kept folder changed a group's pictures: the rotation learns of it as after an edit here. Its
// reading walks the cursors, which are put back where the user had them.
void TFormPics::keptGroupChanged(RowId category) {
  if (!rotationDrawsFrom(category)) return;
  const RowId selected = db_.Category_id();
  const auto current = db_.currentPicture();
  {
    ShowPic = false;
    const ScopeGuard restore([this] { ShowPic = true; });
    core_.LoadPictures();
    for (int row = 0; row < db_.categoryCount(); ++row) {
      if (db_.categoryAt(row)->id == selected) db_.SelectCategory(row);
    }
    if (!db_.filtered() || db_.Category_id() != selected) db_.FilterPictures(selected);
  }
  returnTo(current ? std::optional<RowId>(current->id) : std::nullopt);
}

void TFormPics::ButtonPictureDelClick() {
  if (!db_.DeletePicture()) return;
  if (!isActiveGroup()) return;
  const auto next = db_.currentPicture();
  reloadRotationKeeping(next ? std::optional<RowId>(next->id) : std::nullopt);
}

void TFormPics::ButtonPictureEnableClick() {
  const auto toggled = db_.currentPicture();
  if (!toggled || !db_.TogglePictureEnabled()) return;
  if (!isActiveGroup()) return;
  {
    ShowPic = false;
    const ScopeGuard restore([this] { ShowPic = true; });
    core_.LoadPictures();
  }
  returnTo(toggled->id);
}

void TFormPics::FDTablePicturesAfterScroll() {
  if (ShowPic) ShowPicture(currentPath());
}

void TFormPics::SpeedButtonPictureUpClick() {
  movePicture(PictureDatabase::Direction::Up);
}

void TFormPics::SpeedButtonPictureDnClick() {
  movePicture(PictureDatabase::Direction::Down);
}

// The moved picture is taken before the move: a failed read afterwards must not leave us
// without it.
void TFormPics::movePicture(PictureDatabase::Direction direction) {
  const auto moved = db_.currentPicture();
  if (!moved || !db_.MovePicture(direction)) return;
  if (isActiveGroup()) reloadRotationKeeping(moved->id);
}

void TFormPics::PMP_FirstClick() {
  if (db_.pictureCount() == 0) return;
  if (db_.currentPictureRow() == 0) {
    FDTablePicturesAfterScroll();
  } else {
    db_.SelectPicture(0);
  }
  DBGridPicturesCellClick();
}

void TFormPics::PMP_LastClick() {
  if (db_.pictureCount() == 0) return;
  const int last = db_.pictureCount() - 1;
  // Already there (the rotation's walk ends on the last row): show it all the same.
  if (db_.currentPictureRow() == last) {
    FDTablePicturesAfterScroll();
  } else {
    db_.SelectPicture(last);
  }
  DBGridPicturesCellClick();
}

void TFormPics::PMP_CheckAvailableClick() {
  {
    ui_->DBGridPictures->hide();
    const ScopeGuard restore([this] { ui_->DBGridPictures->show(); });
    db_.CheckAvailable();
  }
  // The check switches pictures off and on, and the rotation shows only those switched on.
  if (!isActiveGroup()) return;
  const auto current = db_.currentPicture();
  reloadRotationKeeping(current ? std::optional<RowId>(current->id) : std::nullopt);
}

void TFormPics::PMP_DisableEraseClick() {
  db_.DisableErase();
}

void TFormPics::PMP_AllEraseClick() {
  db_.AllErase();
  keeper_->Reload();  // the group's kept folders went with its pictures
  ShowPicture("");
  if (isActiveGroup()) {
    core_.EmptyRotation();
    if (menuChanged_) menuChanged_();
  }
}

// --- Preview --------------------------------------------------------------------------------

void TFormPics::ShowPicture(const std::string& path) {
  ui_->LabelPictureInfo->clear();
  if (IsBlank(path)) {
    previewPath_.clear();
    previewImage_ = QImage();
  } else if (path != previewPath_ || previewImage_.isNull()) {
    previewPath_.clear();
    previewImage_ = QImage();
    // A hidden dialog decodes nothing: FormShow previews the current picture anyway.
    if (isVisible()) {
      try {
        const qreal ratio = devicePixelRatioF();
        const int w = static_cast<int>(std::max(ui_->ImagePicture->width(), 640) * ratio);
        const int h = static_cast<int>(std::max(ui_->ImagePicture->height(), 480) * ratio);
        Bitmap24 bmp;
        LoadPictureScaled(path, w, h, bmp);
        previewImage_ = ToImage(bmp);
        previewPath_ = path;
      } catch (...) {
        previewImage_ = QImage();
      }
    }
  }
  ui_->ImagePicture->setImage(previewImage_);
  ui_->ImagePicture->repaint();
}

// --- Keeping the views on the cursors --------------------------------------------------------

void TFormPics::showCategoryCursor() {
  syncingViews_ = true;
  const int row = db_.currentCategoryRow();
  if (row >= 0) {
    const QModelIndex index = categoriesModel_->index(row, 0);
    ui_->DBGridCategories->setCurrentIndex(index);
    ui_->DBGridCategories->scrollTo(index);
  } else {
    ui_->DBGridCategories->clearSelection();
  }
  syncingViews_ = false;
}

void TFormPics::showPictureCursor() {
  syncingViews_ = true;
  const int row = db_.currentPictureRow();
  if (row >= 0) {
    const QModelIndex index = picturesModel_->index(row, PicturesModel::PathColumn);
    ui_->DBGridPictures->setCurrentIndex(index);
    ui_->DBGridPictures->scrollTo(index);
  } else {
    ui_->DBGridPictures->clearSelection();
  }
  syncingViews_ = false;
}

void TFormPics::categoriesReset() {
  categoriesModel_->reset();
  showCategoryCursor();
}

void TFormPics::categoryRowsChanged(int first, int last) {
  categoriesModel_->rowsChanged(first, last);
}

void TFormPics::categoryScrolled() {
  showCategoryCursor();
  FDTableCategoriesAfterScroll();
}

void TFormPics::picturesReset() {
  picturesModel_->reset();
  showPictureCursor();
}

void TFormPics::pictureRowsChanged(int first, int last) {
  picturesModel_->rowsChanged(first, last);
}

void TFormPics::pictureScrolled() {
  showPictureCursor();
  FDTablePicturesAfterScroll();
}

}  // namespace tapestra
