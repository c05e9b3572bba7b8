// The wallpaper group dialog over a real library file: what each command does to the library,
// to the rotation and to the tray state, with the views following the cursors.

#include <sqlite3.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <random>

#include "DialogFixture.h"
#include "core/GroupSchedule.h"
#include "platform/picture/PictureDecoder.h"
#include "platform/system/IniFile.h"

namespace tapestra::test {
namespace {

class GroupDialogTest : public DialogTest {
 protected:
  template <class T>
  T* control(const char* name) {
    T* widget = pics->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void click(const char* button) { control<QAbstractButton>(button)->click(); }
  // The active group, the one auto-change draws from.
  void activate(const std::string& name) {
    core.settings().Category = name;
    core.LoadPictures();
  }
  int gridRow(const char* grid) { return control<QTableView>(grid)->currentIndex().row(); }
};

TEST_F(GroupDialogTest, AddGroupTrimsTheNameAndSelectsTheNewEmptyGroup) {
  makePics();
  addGroup("Old", 2);
  pics->show();
  auto* edit = control<QLineEdit>("EditCategory");

  edit->setText("   ");
  click("ButtonCategoryAdd");
  EXPECT_EQ(db.categoryCount(), 1);

  edit->setText("  Summer \t");
  click("ButtonCategoryAdd");
  ASSERT_EQ(db.categoryCount(), 2);
  EXPECT_EQ(db.currentCategory()->name, "Summer");
  EXPECT_EQ(db.pictureCount(), 0);
  auto* grid = control<QTableView>("DBGridCategories");
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("Summer"));
  EXPECT_EQ(gridRow("DBGridCategories"), 1);
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->rowCount(), 0);
  // The new group's count, as for any group selected.
  EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("Pictures: 0."));
}

TEST_F(GroupDialogTest, AddingPicturesReloadsTheRotationOnlyForTheActiveGroup) {
  struct Case {
    const char* active;
    Paths rotation;
  } cases[] = {
      {"B", {"/B/0", "/x/new1.jpg", "/x/new2.jpg"}},  // the selected group is the active one
      {"A", {"/A/0", "/A/1"}},                        // another group: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    pics.reset();
    std::filesystem::remove(dir.file("Lumeno.sdb"));
    makePics();
    addGroup("A", 2);
    addGroup("B", 1);
    activate(c.active);
    pics->show();
    db.SelectCategory(1);  // B
    chosen = {"/x/new1.jpg", "/x/new2.jpg"};
    click("ButtonPictureAdd");

    EXPECT_EQ(core.Pictures(), c.rotation);
    ASSERT_EQ(db.pictureCount(), 3);
    // The last picture becomes current and its size is shown.
    EXPECT_EQ(db.currentPicture()->path, "/x/new2.jpg");
    EXPECT_EQ(db.currentPicture()->order, 2);
    EXPECT_EQ(gridRow("DBGridPictures"), 2);
    EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("0 x 0 pix"));
  }
}

TEST_F(GroupDialogTest, AddingWithoutGroupsOrCancelledChangesNothing) {
  makePics();
  pics->show();
  chosen = {"/x/a.jpg"};
  click("ButtonPictureAdd");
  EXPECT_EQ(dialogsOpened, 0);  // no group: the file dialog does not even open

  addGroup("A", 1);
  chosen.clear();  // cancelled
  click("ButtonPictureAdd");
  EXPECT_EQ(dialogsOpened, 1);
  EXPECT_EQ(db.pictureCount(), 1);
}

TEST_F(GroupDialogTest, DeletingTheActiveGroupTurnsAutoChangeOffAndClearsTheRotation) {
  makePics();
  addGroup("A", 2);
  addGroup("B", 3);
  activate("A");
  autoChangeOn();
  core.settings().CurrentPictureNo = 1;
  pics->show();

  db.SelectCategory(1);  // B is not active: auto-change stays on
  click("ButtonCategoryDel");
  EXPECT_EQ(menuChanges, 0);
  EXPECT_TRUE(core.menu().PM_Auto);
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0", "/A/1"}));

  ASSERT_EQ(db.currentCategory()->name, "A");
  click("ButtonCategoryDel");
  EXPECT_EQ(menuChanges, 1);
  EXPECT_FALSE(core.menu().PM_Auto);
  EXPECT_FALSE(core.menu().PM_Prev);
  EXPECT_FALSE(core.menu().PM_Next);
  EXPECT_EQ(core.menu().TrayIconIndex, 0);
  EXPECT_EQ(core.settings().Category, "");
  EXPECT_TRUE(core.Pictures().empty());
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(db.categoryCount(), 0);
  EXPECT_EQ(control<QTableView>("DBGridCategories")->model()->rowCount(), 0);
  EXPECT_TRUE(pics->previewImage().isNull());

  click("ButtonCategoryDel");  // nothing left: nothing happens
  EXPECT_EQ(menuChanges, 1);
}

// Monitors find their groups by name too: a rename takes them along and a deletion gives them
// the program's group back, both stored at once, unless a group of the old name is left.
TEST_F(GroupDialogTest, MonitorsFollowTheirGroupRenamedOrDeleted) {
  makePics();
  addGroup("A", 1);
  addGroup("B", 2);
  addGroup("B", 1);
  core.settings().MonitorGroups = {{"LEFT", "A"}, {"RIGHT", "B"}};
  pics->show();
  db.SelectCategory(0);
  control<QLineEdit>("EditCategory")->setText("海");
  click("ButtonCategoryUpd");
  db.SelectCategory(1);
  click("ButtonCategoryDel");
  EXPECT_EQ(core.settings().MonitorGroups, (MonitorGroupList{{"LEFT", "海"}, {"RIGHT", "B"}}));
  db.SelectCategory(1);
  click("ButtonCategoryDel");
  EXPECT_EQ(core.settings().MonitorGroups, (MonitorGroupList{{"LEFT", "海"}}));
  EXPECT_EQ(IniFile(dir.file("Tapestra.ini")).readString("Auto", "MonitorGroups", "?"), "LEFT|海");
}

// The rotation finds its group by name. Renaming the group it draws from takes the name along
// and stores it at once, so the next start finds the group; renaming any other group changes
// nothing else. Of two groups with the active name the rotation draws from the first.
TEST_F(GroupDialogTest, RenamingTheActiveGroupCarriesTheActiveName) {
  struct Case {
    const char* name;
    std::string category;
    int renamed;  // row: A, B (2 pictures), B (3 pictures)
    std::string expectedCategory;
    Paths rotation;  // as the next start reads it
  } cases[] = {
      {"the active group", "B", 1, "Holiday", {"/B/0", "/B/1"}},
      {"another group", "B", 0, "B", {"/B/0", "/B/1"}},
      {"a later group of the active name", "B", 2, "B", {"/B/0", "/B/1"}},
      {"no active group", "", 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pics.reset();
    std::filesystem::remove(dir.file("Lumeno.sdb"));
    std::filesystem::remove(dir.file("Tapestra.ini"));
    core.settings().Category = c.category;
    makePics();
    addGroup("A", 1);
    addGroup("B", 2);
    addGroup("B", 3);
    pics->show();
    db.SelectCategory(c.renamed);
    control<QLineEdit>("EditCategory")->setText("Holiday");
    click("ButtonCategoryUpd");
    EXPECT_EQ(db.currentCategory()->name, "Holiday");
    EXPECT_EQ(core.settings().Category, c.expectedCategory);
    const IniFile ini(dir.file("Tapestra.ini"));
    EXPECT_EQ(ini.hasSection("Auto"), c.expectedCategory != c.category);
    if (ini.hasSection("Auto")) {
      EXPECT_EQ(ini.readString("Auto", "Category", "?"), c.expectedCategory);
    }
    core.settings().Category = ini.readString("Auto", "Category", c.category);
    core.LoadPictures();
    EXPECT_EQ(core.Pictures(), c.rotation);
  }
}

// The time-of-day entries and the dark group name groups too: renaming the first group of a
// name takes them along at once; renaming a later namesake leaves them.
TEST_F(GroupDialogTest, RenamingAGroupCarriesTheGroupSwitchingsNames) {
  const std::string entries =
      JoinTimeGroups({{{StartKind::Clock, 360}, "B"}, {{StartKind::Sunset, 0}, "A"}});
  for (const int renamed : {1, 2}) {
    SCOPED_TRACE(renamed);
    pics.reset();
    std::filesystem::remove(dir.file("Lumeno.sdb"));
    std::filesystem::remove(dir.file("Tapestra.ini"));
    core.settings().TimeGroups = entries;
    core.settings().DarkGroup = "B";
    makePics();
    addGroup("A", 1);
    addGroup("B", 2);
    addGroup("B", 3);
    pics->show();
    db.SelectCategory(renamed);
    control<QLineEdit>("EditCategory")->setText("夜");
    click("ButtonCategoryUpd");
    const std::string expected = renamed == 1 ? "夜" : "B";
    EXPECT_EQ(SplitTimeGroups(core.settings().TimeGroups).front().group, expected);
    EXPECT_EQ(SplitTimeGroups(core.settings().TimeGroups).back().group, "A");
    EXPECT_EQ(core.settings().DarkGroup, expected);
    const IniFile ini(dir.file("Tapestra.ini"));
    EXPECT_EQ(ini.readString("Auto", "DarkGroup", "B"), expected);
  }
}

TEST_F(GroupDialogTest, EraseAllOfTheActiveGroupTurnsAutoChangeOffButKeepsTheGroup) {
  makePics();
  addGroup("A", 3);
  activate("A");
  autoChangeOn();
  core.settings().CurrentPictureNo = 2;
  pics->show();

  pics->PMP_AllEraseClick();
  EXPECT_EQ(menuChanges, 1);
  EXPECT_FALSE(core.menu().PM_Auto);
  EXPECT_EQ(core.settings().Category, "A");
  EXPECT_TRUE(core.Pictures().empty());
  EXPECT_EQ(core.settings().CurrentPictureNo, 0);
  EXPECT_EQ(db.pictureCount(), 0);
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->rowCount(), 0);
}

TEST_F(GroupDialogTest, DoubleClickShowsThePictureAndTurnsAutoChangeOff) {
  makePics();
  addGroup("A", 3);
  activate("A");
  autoChangeOn();
  pics->show();
  auto* grid = control<QTableView>("DBGridPictures");
  const QRect cell = grid->visualRect(grid->model()->index(1, 0));
  ASSERT_TRUE(cell.isValid());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(db.currentPictureRow(), 1);  // the cursor follows the grid
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

  EXPECT_EQ(changer.shown, (Paths{"/A/1"}));
  EXPECT_EQ(core.settings().CurrentPicture, "/A/1");
  EXPECT_FALSE(core.menu().PM_Auto);
  EXPECT_EQ(core.menu().TrayIconIndex, 0);
  EXPECT_EQ(menuChanges, 1);
  EXPECT_TRUE(pics->isVisible());
}

TEST_F(GroupDialogTest, GridsAndCursorsFollowEachOther) {
  makePics();
  addGroup("A", 2);
  addGroup("B", 300);
  pics->show();
  auto* groups = control<QTableView>("DBGridCategories");
  QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                    groups->visualRect(groups->model()->index(0, 0)).center());
  EXPECT_EQ(db.currentCategory()->name, "A");
  EXPECT_EQ(control<QLineEdit>("EditCategory")->text(), QStringLiteral("A"));
  EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("Pictures: 2."));
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->rowCount(), 2);

  db.SelectCategory(1);
  EXPECT_EQ(gridRow("DBGridCategories"), 1);
  pics->PMP_LastClick();
  EXPECT_EQ(gridRow("DBGridPictures"), 299);
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->index(299, 0).data().toString(),
            QStringLiteral("/B/299"));
  pics->PMP_FirstClick();
  EXPECT_EQ(gridRow("DBGridPictures"), 0);
  EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("0 x 0 pix"));
}

TEST_F(GroupDialogTest, ChangesInTheActiveGroupReloadTheRotationAndKeepThePictureCurrent) {
  makePics();
  addGroup("A", 4);
  activate("A");
  pics->show();

  // Moving up twice moves the same picture twice, although the reload walks the cursor.
  db.SelectPicture(3);
  click("SpeedButtonPictureUp");
  click("SpeedButtonPictureUp");
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0", "/A/3", "/A/1", "/A/2"}));
  EXPECT_EQ(db.currentPicture()->path, "/A/3");
  EXPECT_EQ(gridRow("DBGridPictures"), 1);

  // Deleting leaves the following picture current, so a second delete takes that one.
  click("ButtonPictureDel");
  EXPECT_EQ(db.currentPicture()->path, "/A/1");
  click("ButtonPictureDel");
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0", "/A/2"}));

  // A switched-off picture leaves the rotation, and comes back when switched on; the toggled
  // one stays current.
  db.SelectPicture(0);
  click("ButtonPictureEnable");
  EXPECT_EQ(db.currentPicture()->enabled, 0);
  EXPECT_EQ(db.currentPictureRow(), 0);
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->index(0, 1).data().toString(),
            QStringLiteral("0"));
  EXPECT_EQ(core.Pictures(), Paths{"/A/2"});
  click("ButtonPictureEnable");
  EXPECT_EQ(core.Pictures(), (Paths{"/A/0", "/A/2"}));
  click("ButtonPictureEnable");

  // Erasing the disabled ones leaves the rotation as it was.
  pics->PMP_DisableEraseClick();
  EXPECT_EQ(db.pictureCount(), 1);
  EXPECT_EQ(core.Pictures(), Paths{"/A/2"});

  // The availability check switches off the picture whose file is missing.
  pics->PMP_CheckAvailableClick();
  EXPECT_EQ(db.currentPicture()->enabled, 0);
  EXPECT_TRUE(core.Pictures().empty());
}

TEST_F(GroupDialogTest, StartUpLoadsTheRotationInSequentialOrderOrWithShuffle) {
  struct Case {
    bool rnd, shuffle;
    Paths restored;
    Paths expected;
    std::int32_t positionAfter;
  } cases[] = {
      {false, false, {"/A/2", "/A/0"}, {"/A/0", "/A/2"}, 1},
      {true, true, {"/A/2", "/A/0"}, {"/A/2", "/A/0"}, 1},  // shuffled by the scripted draws
      // Random order keeps the list read from the file, without the switched-off picture and
      // one deleted since; the position stays on the same picture.
      {true, false, {"/A/2", "/A/1", "/gone", "/A/0"}, {"/A/2", "/A/0"}, 1},
      // Nothing of it left: built anew, like any rebuild keeping a position inside the list.
      {true, false, {"/gone"}, {"/A/2", "/A/0"}, 1},
  };
  {
    makePics();
    addGroup("A", 3);
    db.SelectPicture(1);
    db.TogglePictureEnabled();
    pics.reset();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.restored));
    core.settings().Category = "A";
    core.settings().RB_Seq = !c.rnd;
    core.settings().RB_Rnd = c.rnd;
    core.settings().Shuffle = c.shuffle;
    core.Pictures() = c.restored;
    core.settings().CurrentPictureNo = c.restored.size() > 2 ? 3 : 1;
    random = testing::ScriptedRandom({1, 1});
    makePics();
    EXPECT_EQ(core.Pictures(), c.expected);
    EXPECT_EQ(core.settings().CurrentPictureNo, c.positionAfter);
    pics.reset();
  }
}

TEST_F(GroupDialogTest, PreviewShowsTheCurrentPicture) {
  Bitmap24 bmp;
  ASSERT_TRUE(bmp.resize(40, 20));
  bmp.fill(0, 0, 255);
  const std::string red = dir.file("red.bmp");
  ASSERT_TRUE(SaveBmp24(bmp, red));
  makePics();
  addGroup("A");
  chosen = {QString::fromStdString(red), QString::fromStdString(dir.file("missing.jpg"))};
  pics->show();
  click("ButtonPictureAdd");
  EXPECT_TRUE(pics->previewImage().isNull());  // the last one, missing
  EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("0 x 0 pix"));

  pics->PMP_FirstClick();
  ASSERT_FALSE(pics->previewImage().isNull());
  EXPECT_EQ(pics->previewImage().size(), QSize(40, 20));
  EXPECT_EQ(pics->previewImage().pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(pics->pictureInfoText(), QStringLiteral("40 x 20 pix"));
}

// After a command the preview shows the picture that is now current, also when the command
// reloaded the rotation, whose walk moves the cursors under the dialog.
TEST_F(GroupDialogTest, PreviewFollowsTheCurrentPictureAfterEachCommand) {
  struct Case {
    const char* name;
    bool active;
    int row;
    const char* button;
    int shown;  // the picture then current and previewed
  } cases[] = {
      {"delete, active group", true, 2, "ButtonPictureDel", 3},
      {"delete the last, active group", true, 3, "ButtonPictureDel", 2},
      {"delete, another group", false, 1, "ButtonPictureDel", 2},
      {"toggle the last, active group", true, 3, "ButtonPictureEnable", 3},
      {"move down to the end, active group", true, 2, "SpeedButtonPictureDn", 2},
      {"move up, active group", true, 2, "SpeedButtonPictureUp", 2},
  };
  // Four pictures told apart by their widths.
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    Bitmap24 bmp;
    ASSERT_TRUE(bmp.resize(10 + i, 8));
    files.push_back(dir.file("p" + std::to_string(i) + ".bmp"));
    ASSERT_TRUE(SaveBmp24(bmp, files.back()));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pics.reset();
    std::filesystem::remove(dir.file("Lumeno.sdb"));
    makePics();
    addGroup("Other", 1);
    addGroup("A");
    db.AppendPictures(files);
    core.settings().Category = c.active ? "A" : "Other";
    core.LoadPictures();
    pics->show();
    db.SelectCategory(1);
    db.SelectPicture(c.row);
    click(c.button);
    ASSERT_TRUE(db.currentPicture());
    EXPECT_EQ(db.currentPicture()->path, files[static_cast<std::size_t>(c.shown)]);
    EXPECT_EQ(pics->previewImage().width(), 10 + c.shown);
    EXPECT_EQ(gridRow("DBGridPictures"), db.currentPictureRow());
    pics->hide();
  }
}

// A change the library refuses is reported in Japanese, what could not be done and why, with
// SQLite's own text below it; nothing is changed and the dialog goes on.
TEST_F(GroupDialogTest, LibraryErrorsSayWhatCouldNotBeDoneAndWhy) {
  struct Case {
    const char* name;
    void (*refuse)(PictureDatabase&, SqliteDatabase& other);
    std::string text;
  } cases[] = {
      {"read-only file",
       [](PictureDatabase& db, SqliteDatabase&) { db.connection().exec("PRAGMA query_only = 1"); },
       "壁紙ライブラリに書き込めませんでした。ファイルが読み取り専用です。\n\n"
       "attempt to write a readonly database"},
      {"locked by another program",
       [](PictureDatabase& db, SqliteDatabase& other) {
         db.connection().setBusyTimeout(10);
         other.exec("BEGIN EXCLUSIVE");
       },
       "壁紙ライブラリを使えませんでした。ほかのプログラムがファイルをロックしています。\n\n"
       "database is locked"},
      {"disk full",
       [](PictureDatabase& db, SqliteDatabase&) {
         SqliteStatement pages(db.connection(), "PRAGMA page_count");
         pages.step();
         db.connection().exec(
             ("PRAGMA max_page_count = " + std::to_string(pages.int64(0))).c_str());
       },
       "壁紙ライブラリに書き込めませんでした。ディスクに空きがありません。\n\n"
       "database or disk is full"},
  };
  for (int i = 0; i < 300; ++i) {
    chosen << QString::fromStdString("/pictures/" + std::string(200, 'x') + std::to_string(i));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pics.reset();
    std::filesystem::remove(dir.file("Lumeno.sdb"));
    makePics();
    addGroup("A", 1);
    pics->show();
    box.errors.clear();
    SqliteDatabase other(dir.file("Lumeno.sdb"), SQLITE_OPEN_READWRITE);
    c.refuse(db, other);
    click("ButtonPictureAdd");
    EXPECT_EQ(box.errors, std::vector<std::string>{c.text});
    EXPECT_EQ(db.pictureCount(), 1);
    EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->rowCount(), 1);
    pics->hide();
  }
}

TEST_F(GroupDialogTest, DamagedLibraryShowsTheErrorAndEndsTheProgram) {
  std::mt19937 bytes(7);
  std::string noise(4096, '\0');
  for (char& b : noise) b = static_cast<char>(bytes() & 0xff);
  for (const std::string& content :
       {std::string(), noise, std::string("SQLite format 3") + noise}) {
    SCOPED_TRACE(content.size());
    box.errors.clear();
    WriteFile(dir.file("Lumeno.sdb"), content);
    makePics();
    ASSERT_EQ(box.errors.size(), 1u);
    EXPECT_EQ(box.errors[0], "[" + dir.file("") + "Lumeno.sdb] が読めません");
    EXPECT_EQ(opened, LibraryOpenResult::Failed);  // the program entry then runs the exit command
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(ReadFile(dir.file("Lumeno.sdb")), content);  // left as it was
    // The library is not there: the rotation finds nothing, and the dialog still opens.
    core.LoadPictures();
    EXPECT_TRUE(core.Pictures().empty());
    pics->show();
    click("ButtonPictureAdd");
    pics->hide();
    pics.reset();
  }

  // A plain file where the data folder should be: the main window has said so already, and
  // the program runs on without a library.
  box.errors.clear();
  WriteFile(dir.file("NotAFolder"), "x");
  EXPECT_EQ(OpenPictureLibrary(db, dir.file("NotAFolder/"), box), LibraryOpenResult::NoDataFolder);
  EXPECT_TRUE(box.errors.empty());
}

// The rotation's reading through the picture cursor.
TEST_F(GroupDialogTest, RotationReadsThroughTheSharedCursor) {
  makePics();
  addGroup("Old", 2);
  addGroup("New", 2);
  addGroup("Old", 1);  // a second group of the same name
  db.MoveCategory(PictureDatabase::Direction::Up);
  db.MoveCategory(PictureDatabase::Direction::Up);  // shown first, created last
  pics->show();
  std::vector<bool> showPicWhileReading;
  rotation.setSuspendPreview([&](bool suspended) { showPicWhileReading.push_back(suspended); });

  EXPECT_EQ(rotation.RotationPaths(true, ""),
            (Paths{"/Old/0", "/Old/1", "/New/0", "/New/1", "/Old/0"}));
  EXPECT_FALSE(db.filtered());
  EXPECT_EQ(db.currentPictureRow(), 4);  // the walk ends on the last row
  EXPECT_EQ(control<QTableView>("DBGridPictures")->model()->rowCount(), 5);

  // By name: the first group of that name in display order, which becomes selected.
  EXPECT_EQ(rotation.RotationPaths(false, "Old"), (Paths{"/Old/0"}));
  EXPECT_EQ(db.currentCategoryRow(), 0);
  EXPECT_EQ(db.pictureFilter(), "category_id=" + std::to_string(db.Category_id()));

  EXPECT_TRUE(rotation.RotationPaths(false, "nothing").empty());
  EXPECT_EQ(db.currentCategoryRow(), 2);  // the walk stopped on the last group
  EXPECT_EQ(showPicWhileReading, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace
}  // namespace tapestra::test
