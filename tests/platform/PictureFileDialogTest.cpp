// The open-picture dialog: the picture under the file list's cursor is previewed beside the
// list, decoded at the preview's size; the folder it opens in.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "platform/picture/PictureDecoder.h"
#include "platform/qt/PictureFileDialog.h"
#include "platform/qt/PicturePreview.h"
#include "support/OffscreenApp.h"
#include "support/PictureFixtures.h"

namespace tapestra::test {
namespace {

// The file list the user sees (the dialog keeps a list and a detail view, one of them shown).
QAbstractItemView* FileList(const QFileDialog& dialog) {
  for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
    const QString name = view->objectName();
    if ((name == QLatin1String("listView") || name == QLatin1String("treeView")) &&
        view->isVisible()) {
      return view;
    }
  }
  return nullptr;
}

TEST(PictureFileDialogTest, PreviewsThePictureUnderTheListCursor) {
  OffscreenApp("platform_qt_tests");
  TempDir dir;
  Bitmap24 red;
  ASSERT_TRUE(red.resize(40, 20));
  red.fill(0, 0, 255);
  ASSERT_TRUE(SaveBmp24(red, dir.file("red.bmp")));
  WriteBytes(dir.file("photo.jpg"), CompressJpeg(Pattern(3200, 2400)));
  WriteFile(dir.file("broken.png"), std::string("not a picture"));
  std::filesystem::create_directory(dir.file("sub"));

  struct Case {
    const char* file;
    QSize maxSize;  // empty: nothing previewed
  } cases[] = {
      {"red.bmp", {40, 20}},
      {"photo.jpg", {400, 300}},  // an eighth of the photograph, not the whole of it
      {"broken.png", {}},
      {"sub", {}},
      {"red.bmp", {40, 20}},
  };
  for (const bool multiple : {false, true}) {
    PictureFileDialog dialog(nullptr, multiple);
    dialog.setDirectory(QString::fromStdString(dir.folder()));
    dialog.show();
    QAbstractItemView* list = FileList(dialog);
    ASSERT_NE(list, nullptr);
    const auto row = [&](const char* name) {
      for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
        const QModelIndex index = list->model()->index(r, 0, list->rootIndex());
        if (index.data().toString() == QLatin1String(name)) return index;
      }
      return QModelIndex();
    };
    // The folder is read in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row("sub").isValid() && row("red.bmp").isValid(); }));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const QModelIndex index = row(c.file);
      ASSERT_TRUE(index.isValid());
      list->scrollTo(index);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
      const QImage& shown = dialog.preview()->image();
      if (c.maxSize.isEmpty()) {
        EXPECT_TRUE(shown.isNull());
        continue;
      }
      ASSERT_FALSE(shown.isNull());
      EXPECT_LE(shown.width(), c.maxSize.width());
      EXPECT_LE(shown.height(), c.maxSize.height());
      EXPECT_GE(shown.width(), std::min(200, c.maxSize.width()));
    }
    EXPECT_EQ(dialog.preview()->image().pixelColor(5, 5), QColor(255, 0, 0));
  }
}

// The folder of the current picture first, then the one a picture was last chosen from, then
// the home folder; a folder that has gone away is passed over.
TEST(PictureFileDialogTest, FilterNamesTodaysFormats) {
  const QString filter = PictureFileFilter();
  for (const char* pattern : {"*.jpg", "*.png", "*.webp", "*.heic", "*.heif", "*.avif", "*.jxl"}) {
    EXPECT_TRUE(filter.contains(QLatin1String(pattern) + QLatin1Char(' '))) << pattern;
  }
  EXPECT_TRUE(filter.endsWith(QStringLiteral(";;すべてのファイル (*)")));
  EXPECT_EQ(filter.count(QStringLiteral("*.webp")), 1);  // Qt's plug-in names it too
}

TEST(PictureFileDialogTest, StartsInTheFolderOfTheCurrentOrTheLastPicture) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("current"));
  std::filesystem::create_directory(dir.file("last"));
  // Folders in Qt's spelling (slashes), whatever the system's.
  const auto qt = [&dir](const char* name) {
    return QDir::fromNativeSeparators(QString::fromStdString(dir.file(name)));
  };
  const QString current = qt("current/a.jpg");
  const QString last = qt("last");
  const QString gone = qt("gone/b.jpg");

  EXPECT_EQ(PictureDialogFolder(QString()), QDir::homePath());
  EXPECT_EQ(PictureDialogFolder(gone), QDir::homePath());
  EXPECT_EQ(PictureDialogFolder(current), qt("current"));
  RememberPictureFolder(last + QStringLiteral("/c.png"));
  EXPECT_EQ(PictureDialogFolder(current), qt("current"));
  EXPECT_EQ(PictureDialogFolder(QString()), last);
  EXPECT_EQ(PictureDialogFolder(gone), last);
  std::filesystem::remove(dir.file("last"));
  EXPECT_EQ(PictureDialogFolder(QString()), QDir::homePath());
}

// The chosen files in the system's own spelling (backslashes on Windows), as every path the
// program makes itself: a file chosen twice, or chosen and then shown by the rotation, is one
// string, one row of the library. The dialog is answered as a user would answer it.
TEST(PictureFileDialogTest, ChosenFilesAreInTheSystemsSpelling) {
  OffscreenApp("platform_qt_tests");
  TempDir dir;
  const QString a = QString::fromStdString(dir.write("a.png", "x").string());
  const QString b = QString::fromStdString(dir.write("b.png", "x").string());
  const auto answer = [](const QStringList& files) {
    QTimer::singleShot(0, [files] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
          QStringList quoted;
          for (const QString& f : files) {
            quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
          }
          dialog->selectFile(quoted.join(QLatin1Char(' ')));
          QMetaObject::invokeMethod(dialog, "accept");
        }
      }
    });
  };
  answer({a});
  EXPECT_EQ(ChoosePictureFile(nullptr, a), QDir::toNativeSeparators(a));
  answer({a, b});
  RememberPictureFolder(a);
  const QStringList chosen = ChoosePictureFiles(nullptr);
  EXPECT_EQ(chosen, (QStringList{QDir::toNativeSeparators(a), QDir::toNativeSeparators(b)}));
#ifdef _WIN32
  for (const QString& file : chosen)
    EXPECT_FALSE(file.contains(QLatin1Char('/'))) << file.toStdString();
#endif
}

}  // namespace
}  // namespace tapestra::test
