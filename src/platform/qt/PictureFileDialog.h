#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QWidget;

namespace tapestra {

class PicturePreview;

// The file-type filter of the open-picture dialogs: every format LoadPicture reads.
QString PictureFileFilter();

// The open-picture dialog: Qt's own file dialog (not the desktop's, which has no place for
// it) with a preview beside the file list of the picture under the list's cursor, decoded at
// the preview's size, so that even a photograph of many megapixels shows at once.
class PictureFileDialog final : public QFileDialog {
 public:
  // multiple: several files may be chosen, and the read-only box is hidden.
  PictureFileDialog(QWidget* parent, bool multiple);

  PicturePreview* preview() const { return preview_; }

 private:
  void showPreview(const QString& path);

  PicturePreview* preview_ = nullptr;
};

// The folder dialog of フォルダを追加: Qt's own folder chooser with two check boxes below the
// list, サブフォルダも (the folder's subfolders too; checked) and 自動で更新 (keep the group in
// step with the folder; not checked).
class PictureFolderDialog final : public QFileDialog {
 public:
  explicit PictureFolderDialog(QWidget* parent);

  QCheckBox* subfolders() const { return subfolders_; }
  QCheckBox* keep() const { return keep_; }

 private:
  QCheckBox* subfolders_ = nullptr;
  QCheckBox* keep_ = nullptr;
};

// What the folder dialog returned; an empty folder means cancelled.
struct FolderChoice {
  QString folder;
  bool subfolders = true;
  bool keep = false;
};

// Where the open-picture dialogs start: the folder of the current picture, else the folder
// the last picture was chosen from in this run, else the home folder; never the working folder
// the program happened to be started in. currentPicture may be empty.
QString PictureDialogFolder(const QString& currentPicture);
// Remembers the folder of a chosen file for PictureDialogFolder.
void RememberPictureFolder(const QString& chosenFile);

// The dialogs as the commands use them, starting in PictureDialogFolder; an empty result means
// cancelled.
QString ChoosePictureFile(QWidget* parent, const QString& currentPicture);
QStringList ChoosePictureFiles(QWidget* parent);
FolderChoice ChoosePictureFolder(QWidget* parent);

}  // namespace tapestra
