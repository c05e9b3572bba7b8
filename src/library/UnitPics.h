#pragma once

// The wallpaper group dialog: groups on the left, the selected group's pictures on the right
// with a preview and a size read-out, and a popup menu of bulk operations. The library it
// edits (connection and both cursors) and the rotation's reading of it belong to the program
// entry; the dialog shows the cursors and turns the user's commands into library operations.

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/AppCore.h"
#include "library/LibraryRotation.h"
#include "library/PictureDatabase.h"
#include "platform/qt/PictureFileDialog.h"
#include "platform/system/MessageBox.h"

namespace Ui {
class TFormPics;
}

namespace tapestra {

class CategoriesModel;
class FolderKeeper;
class PicturesModel;

class TFormPics final : public QDialog, private PictureDatabase::Listener {
 public:
  // Runs FormCreate on a library the program entry has opened (or failed to open: the dialog
  // then has nothing to show). menuChanged is called whenever a handler has turned
  // auto-change off, so the tray can show the new state.
  TFormPics(AppCore& core, MessageBox& box, PictureDatabase& db, LibraryRotation& rotation,
            std::function<void()> menuChanged, QWidget* parent = nullptr);
  ~TFormPics() override;

  RowId Category_id() const { return db_.Category_id(); }

  // The file dialog of the add button; tests replace it. An empty list means cancelled.
  std::function<QStringList(QWidget*)> chooseFiles;
  // The folder dialog of フォルダを追加; tests replace it. An empty folder means cancelled.
  std::function<FolderChoice(QWidget*)> chooseFolder;

  // The keeper of the library's kept folders (started by FormCreate).
  FolderKeeper& folderKeeper() { return *keeper_; }

  // While false, moving the picture cursor does not refresh the preview.
  bool ShowPic = false;

  // The picture shown in the preview (null when cleared), and the info label's text.
  const QImage& previewImage() const { return previewImage_; }
  QString pictureInfoText() const;

  // --- Handlers (the controls call them; public so the tray and tests can drive them) ----
  void FormShow();
  void ButtonCloseClick();
  void ButtonCategoryAddClick();
  void ButtonCategoryUpdClick();
  void ButtonCategoryDelClick();
  void DBGridCategoriesCellClick();
  void FDTableCategoriesAfterScroll();
  void SpeedButtonCategoryUpClick();
  void SpeedButtonCategoryDnClick();
  void DBGridPicturesCellClick();
  void DBGridPicturesDblClick();
  void ButtonPictureAddClick();
  void ButtonFolderAddClick();
  // Adds the pictures among the files, and those found in the folders (with their subfolders
  // when asked), to the selected group in that order, each folder's in name order, leaving out
  // what the group holds. Long searches show a progress box with 中止; a cancelled search keeps
  // what it added. False when cancelled.
  bool AddFilesAndFolders(const QStringList& paths, bool subfolders);
  void ButtonPictureDelClick();
  void ButtonPictureEnableClick();
  void FDTablePicturesAfterScroll();
  void SpeedButtonPictureUpClick();
  void SpeedButtonPictureDnClick();
  void PMP_FirstClick();
  void PMP_LastClick();
  void PMP_CheckAvailableClick();
  void PMP_DisableEraseClick();
  void PMP_AllEraseClick();

  // Shows the file in the preview, decoded at about the preview's size; an empty path or a
  // file that cannot be read clears it. Clears the info label.
  void ShowPicture(const std::string& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Files and folders dropped onto the picture list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void connectControls();
  bool isActiveGroup() const;
  void movePicture(PictureDatabase::Direction direction);
  void reloadRotationKeeping(std::optional<RowId> picture);
  void afterPicturesAdded();
  void keptGroupChanged(RowId category);
  bool rotationDrawsFrom(RowId category) const;
  void returnTo(std::optional<RowId> picture);
  void showPictureCount();
  void showCategoryCursor();
  void showPictureCursor();
  std::string currentPath() const;

  // PictureDatabase::Listener
  void categoriesReset() override;
  void categoryRowsChanged(int first, int last) override;
  void categoryScrolled() override;
  void picturesReset() override;
  void pictureRowsChanged(int first, int last) override;
  void pictureScrolled() override;

  AppCore& core_;
  MessageBox& box_;
  PictureDatabase& db_;
  LibraryRotation& rotation_;
  std::function<void()> menuChanged_;
  std::unique_ptr<Ui::TFormPics> ui_;
  std::unique_ptr<CategoriesModel> categoriesModel_;
  std::unique_ptr<PicturesModel> picturesModel_;
  std::unique_ptr<FolderKeeper> keeper_;
  bool syncingViews_ = false;
  QImage previewImage_;
  std::string previewPath_;  // the file previewImage_ was decoded from
};

}  // namespace tapestra
