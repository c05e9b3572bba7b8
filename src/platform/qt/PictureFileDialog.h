#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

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

// The dialogs as the commands use them; an empty result means cancelled.
QString ChoosePictureFile(QWidget* parent);
QStringList ChoosePictureFiles(QWidget* parent);

}  // namespace tapestra
