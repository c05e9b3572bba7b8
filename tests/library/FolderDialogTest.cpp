// フォルダを追加 and kept folders in the group dialog over a real library and real folders: the
// pictures found join the group in name order once each, the rotation learns of them, a kept
// folder follows the disk while the program runs and catches up at start, and pictures whose
// file is gone show as missing.

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "DialogFixture.h"
#include "library/FolderKeeper.h"
#include "library/PicturesModels.h"
#include "support/PictureFixtures.h"

namespace tapestra::test {
namespace {

namespace fs = std::filesystem;

class FolderDialogTest : public DialogTest {
 protected:
  FolderDialogTest() {
    const Bytes b = CompressJpeg(Pattern(8, 8));
    jpeg = std::string(b.begin(), b.end());
    root = dir.file("photos");
    for (const char* name : {"p10.jpg", "p2.jpg", "trip/b.jpg", "trip/a.jpg"}) put(name);
    WriteFile(root + "/readme.txt", "no picture");
  }

  void put(const std::string& name) { WriteFile(root + "/" + name, jpeg); }
  std::string at(const std::string& name) const { return root + "/" + name; }

  TFormPics& openWithGroup() {
    makePics();
    addGroup("Trips");
    core.settings().Category = "Trips";
    core.LoadPictures();
    return *pics;
  }

  void addFolder(const std::string& folder, bool subfolders, bool keep) {
    pics->chooseFolder = [=](QWidget*) {
      return FolderChoice{QString::fromStdString(folder), subfolders, keep};
    };
    pics->findChild<QPushButton*>(QStringLiteral("ButtonFolderAdd"))->click();
  }

  Paths group() { return db.GroupPaths(db.Category_id()); }

  // Runs the event loop until the condition holds, for at most five seconds (the promise made
  // for a kept folder); false when it never did.
  bool within5s(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (condition() && !pics->folderKeeper().busy()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
  }
  // Long enough for a change to be seen and looked at, when it is going to be.
  void settle() {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(FolderKeeper::kSettleMs + 700);
    while (std::chrono::steady_clock::now() < end || pics->folderKeeper().busy()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  bool rotationHas(const std::string& path) {
    const auto& list = core.Pictures();
    return std::find(list.begin(), list.end(), path) != list.end();
  }

  std::string jpeg;
  std::string root;
};

TEST_F(FolderDialogTest, FolderJoinsTheGroupInNameOrderOnceEach) {
  openWithGroup();
  db.AppendPictures({at("p2.jpg")});  // already there: not added twice
  addFolder(root, true, false);
  EXPECT_EQ(group(), (Paths{at("p2.jpg"), at("p10.jpg"), at("trip/a.jpg"), at("trip/b.jpg")}));
  EXPECT_EQ(core.Pictures(), group());   // the active group: the rotation learnt of them
  EXPECT_EQ(db.currentPictureRow(), 3);  // the last one added is current, as after 追加
  // Without subfolders, added again: nothing new.
  addFolder(root, false, false);
  EXPECT_EQ(group().size(), 4u);
  EXPECT_TRUE(db.KeptFolders().empty());

  // Cancelled folder dialog, or no group: nothing happens.
  pics->chooseFolder = [](QWidget*) { return FolderChoice{}; };
  pics->ButtonFolderAddClick();
  EXPECT_EQ(group().size(), 4u);
}

// 中止 during a long search: what was added stays (the first pictures in name order), and the
// folder is not kept.
TEST_F(FolderDialogTest, CancelledSearchKeepsWhatItAdded) {
  openWithGroup();
  const std::string many = dir.file("many");
  for (int i = 0; i < 3000; ++i) WriteFile(many + "/" + std::to_string(i) + ".jpg", jpeg);
  QTimer::singleShot(0, pics.get(), [this] { pics->findChild<QProgressDialog*>()->cancel(); });
  pics->chooseFolder = [&](QWidget*) {
    return FolderChoice{QString::fromStdString(many), true, true};
  };
  pics->ButtonFolderAddClick();
  const Paths added = group();
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i], many + "/" + std::to_string(i) + ".jpg");
  }
  EXPECT_TRUE(db.KeptFolders().empty());
}

TEST_F(FolderDialogTest, TheFolderDialogAsksForSubfoldersAndKeeping) {
  PictureFolderDialog dialog(nullptr);
  EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
  EXPECT_EQ(dialog.subfolders()->text(), QStringLiteral("サブフォルダも"));
  EXPECT_TRUE(dialog.subfolders()->isChecked());
  EXPECT_EQ(dialog.keep()->text(), QStringLiteral("自動で更新"));
  EXPECT_FALSE(dialog.keep()->isChecked());
  openWithGroup();
  EXPECT_EQ(pics->findChild<QPushButton*>(QStringLiteral("ButtonFolderAdd"))->text(),
            QStringLiteral("フォルダを追加"));
}

// Files and folders dropped on the picture list: the pictures among the files, and each folder's
// with its subfolders, in the order dropped.
TEST_F(FolderDialogTest, DroppedFilesAndFoldersJoinTheGroup) {
  openWithGroup();
  pics->show();
  WriteFile(dir.file("single.jpg"), jpeg);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("single.jpg"))),
                QUrl::fromLocalFile(QString::fromStdString(at("readme.txt"))),
                QUrl::fromLocalFile(QString::fromStdString(at("trip")))});
  QWidget* viewport = pics->findChild<QTableView*>(QStringLiteral("DBGridPictures"))->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_TRUE(within5s([&] { return group().size() == 3; }));
  EXPECT_EQ(group(), (Paths{dir.file("single.jpg"), at("trip/a.jpg"), at("trip/b.jpg")}));
}

// While the program runs: a picture copied in joins within 5 s, also in a subfolder made later;
// a deleted one leaves the group and the rotation; a rename is one removal and one addition.
TEST_F(FolderDialogTest, KeptFolderFollowsTheDiskWhileRunning) {
  openWithGroup();
  addFolder(root, true, true);
  ASSERT_EQ(db.KeptFolders().size(), 1u);
  EXPECT_TRUE(db.KeptFolders()[0].subfolders);
  ASSERT_EQ(group().size(), 4u);
  ASSERT_TRUE(within5s([&] { return pics->folderKeeper().watchedFolders().size() == 2; }));

  put("new.jpg");
  EXPECT_TRUE(within5s([&] { return rotationHas(at("new.jpg")); }));
  EXPECT_EQ(group().back(), at("new.jpg"));

  fs::create_directories(at("later/deep"));
  ASSERT_TRUE(within5s([&] { return pics->folderKeeper().watchedFolders().size() == 4; }));
  put("later/deep/c.jpg");
  EXPECT_TRUE(within5s([&] { return rotationHas(at("later/deep/c.jpg")); }));

  fs::remove(at("p10.jpg"));
  EXPECT_TRUE(within5s([&] { return !rotationHas(at("p10.jpg")); }));
  const Paths afterDelete = group();
  EXPECT_EQ(std::count(afterDelete.begin(), afterDelete.end(), at("p10.jpg")), 0);

  fs::rename(at("trip/a.jpg"), at("trip/z.jpg"));
  EXPECT_TRUE(
      within5s([&] { return rotationHas(at("trip/z.jpg")) && !rotationHas(at("trip/a.jpg")); }));
  EXPECT_EQ(group(), (Paths{at("p2.jpg"), at("trip/b.jpg"), at("new.jpg"), at("later/deep/c.jpg"),
                            at("trip/z.jpg")}));
  // The numbering stays dense.
  for (int row = 0; row < db.pictureCount(); ++row) EXPECT_EQ(db.pictureAt(row)->order, row);

  // Added again without 自動で更新: no longer kept.
  addFolder(root, true, false);
  EXPECT_TRUE(db.KeptFolders().empty());
  put("ignored.jpg");
  settle();
  EXPECT_FALSE(rotationHas(at("ignored.jpg")));
}

// What changed while the program was not running comes in at start; a kept folder that is not
// there (a disk not mounted) empties nothing.
TEST_F(FolderDialogTest, KeptFolderCatchesUpAtStart) {
  openWithGroup();
  addFolder(root, false, true);
  ASSERT_EQ(group(), (Paths{at("p2.jpg"), at("p10.jpg")}));
  pics.reset();
  db.Close();

  put("p3.jpg");
  fs::remove(at("p10.jpg"));
  put("trip/c.jpg");  // subfolders not kept
  openWithGroup();
  EXPECT_TRUE(within5s([&] { return group() == Paths{at("p2.jpg"), at("p3.jpg")}; }));
  EXPECT_TRUE(rotationHas(at("p3.jpg")));

  pics.reset();
  db.Close();
  fs::rename(root, root + "-unmounted");
  openWithGroup();
  settle();
  EXPECT_EQ(group().size(), 2u);
}

TEST_F(FolderDialogTest, MissingPicturesShowGreyedWithATooltip) {
  openWithGroup();
  db.AppendPictures({at("p2.jpg"), at("gone.jpg")});
  auto* grid = pics->findChild<QTableView*>(QStringLiteral("DBGridPictures"));
  QAbstractItemModel* model = grid->model();
  const QModelIndex present = model->index(0, PicturesModel::PathColumn);
  const QModelIndex missing = model->index(1, PicturesModel::PathColumn);
  EXPECT_FALSE(model->data(present, Qt::FontRole).isValid());
  EXPECT_TRUE(model->data(missing, Qt::FontRole).value<QFont>().strikeOut());
  EXPECT_TRUE(model->data(missing, Qt::ForegroundRole).isValid());
  EXPECT_TRUE(
      model->data(missing, Qt::ToolTipRole).toString().contains(QStringLiteral("見つかりません")));
  EXPECT_EQ(model->data(missing, Qt::DisplayRole).toString(),
            QString::fromStdString(at("gone.jpg")));
  // Once the file is back and the rows are read again, it shows as usual.
  put("gone.jpg");
  pics->PMP_CheckAvailableClick();
  EXPECT_FALSE(model->data(model->index(1, PicturesModel::PathColumn), Qt::FontRole).isValid());
}

}  // namespace
}  // namespace tapestra::test
