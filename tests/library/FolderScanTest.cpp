// Folders as sources of pictures: name order, the walk (found by content, hidden names left
// out, subfolders or not), what keeps a group in step with its folder, and the library's
// operations on any group and on its kept folders.

#include <gtest/gtest.h>

#include <filesystem>

#include "library/FolderScan.h"
#include "library/PictureDatabase.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

using Paths = std::vector<std::string>;

TEST(FolderScan, NameOrderReadsNumbersAsNumbers) {
  const Paths sorted = {"2.jpg",    "10.jpg",   "a.jpg",     "B.jpg",      "img01.jpg",
                        "img1.jpg", "img2.jpg", "img10.jpg", "img10a.jpg", "photo"};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      EXPECT_EQ(NameLess(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
    }
  }
}

TEST(FolderScan, InFolderKnowsDirectAndNestedFiles) {
  EXPECT_TRUE(InFolder("/p/a.jpg", "/p", false));
  EXPECT_TRUE(InFolder("/p/a.jpg", "/p/", false));
  EXPECT_FALSE(InFolder("/p/sub/a.jpg", "/p", false));
  EXPECT_TRUE(InFolder("/p/sub/a.jpg", "/p", true));
  EXPECT_FALSE(InFolder("/pictures/a.jpg", "/p", true));
  EXPECT_FALSE(InFolder("/p", "/p", true));
}

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string jpeg = Jpeg();
    root = dir.file("pics");
    for (const char* name : {"b10.jpg", "b2.jpg", "sub/a.jpg", "sub/deeper/z.jpg", ".hidden/x.jpg",
                             ".dot.jpg", "named.txt"}) {
      test::WriteFile(root + "/" + name, jpeg);
    }
    test::WriteFile(root + "/note.jpg", "not a picture");
  }
  static std::string Jpeg() {
    const test::Bytes b = test::CompressJpeg(test::Pattern(8, 8));
    return std::string(b.begin(), b.end());
  }
  std::string at(const char* name) const { return root + "/" + name; }

  test::TempDir dir;
  std::string root;
};

// By content, in name order, depth first; hidden names and the text file named .jpg left out,
// the JPEG named .txt found.
TEST_F(FolderFixture, WalkFindsPicturesByContentInNameOrder) {
  ScanOptions o;
  o.root = root;
  const ScanResult all = ScanFolder(o);
  EXPECT_EQ(all.pictures, (Paths{at("b2.jpg"), at("b10.jpg"), at("named.txt"), at("sub/a.jpg"),
                                 at("sub/deeper/z.jpg")}));
  EXPECT_TRUE(all.rootRead);
  EXPECT_EQ(all.folders, (Paths{root, at("sub"), at("sub/deeper")}));

  o.subfolders = false;
  EXPECT_EQ(ScanFolder(o).pictures, (Paths{at("b2.jpg"), at("b10.jpg"), at("named.txt")}));

  // Known pictures are not read again.
  int read = 0;
  o.subfolders = true;
  o.known = {at("b2.jpg"), at("sub/a.jpg")};
  o.isPicture = [&](const std::string&) { return ++read, true; };
  EXPECT_EQ(ScanFolder(o).pictures.size(), 6u);  // note.jpg too, by this test's judge
  EXPECT_EQ(read, 4);
}

TEST_F(FolderFixture, ThreadedScanHandsOverBatchesAndStopsWhenCancelled) {
  ScanOptions o;
  o.root = root;
  {
    FolderScan scan(o);
    const ScanResult& result = scan.result();
    EXPECT_TRUE(scan.done());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(scan.takeFound().size(), 5u);
    EXPECT_EQ(scan.picturesFound(), 5);
    EXPECT_TRUE(scan.takeFound().empty());
  }
  o.isPicture = [](const std::string&) { return true; };
  std::atomic<bool> cancel{true};
  EXPECT_TRUE(ScanFolder(o, &cancel).cancelled);
}

// What the group gains and loses: new files added, vanished ones removed, but nothing removed
// after an incomplete look (cancelled, root unreadable, below an unreadable folder), and
// nothing outside the folder's reach.
TEST(FolderScan, ComparingWithTheGroup) {
  ScanOptions o;
  o.root = "/p";
  ScanResult scan;
  scan.rootRead = true;
  const Paths found = {"/p/a.jpg", "/p/new.jpg", "/p/s/b.jpg"};
  const Paths group = {"/p/a.jpg",        "/p/gone.jpg", "/p/s/b.jpg",
                       "/p/locked/c.jpg", "/q/x.jpg",    "/p/s/gone.jpg"};
  scan.unreadable = {"/p/locked"};
  FolderChanges c = CompareWithGroup(scan, found, group, o);
  EXPECT_EQ(c.added, (Paths{"/p/new.jpg"}));
  EXPECT_EQ(c.removed, (Paths{"/p/gone.jpg", "/p/s/gone.jpg"}));

  o.subfolders = false;
  EXPECT_EQ(CompareWithGroup(scan, found, group, o).removed, (Paths{"/p/gone.jpg"}));

  scan.cancelled = true;
  c = CompareWithGroup(scan, found, group, o);
  EXPECT_EQ(c.added, (Paths{"/p/new.jpg"}));
  EXPECT_TRUE(c.removed.empty());
  scan.cancelled = false;
  scan.rootRead = false;
  EXPECT_TRUE(CompareWithGroup(scan, {}, group, o).removed.empty());
}

class FolderLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.Open(dir.file("Lumeno.sdb"))) << db.lastOpenError(); }
  Paths cursorPaths() {
    Paths paths;
    for (int row = 0; row < db.pictureCount(); ++row) paths.push_back(db.pictureAt(row)->path);
    return paths;
  }
  bool hasTable() {
    SqliteStatement s(db.connection(), "SELECT 1 FROM sqlite_master WHERE name = 'WatchedFolders'");
    return s.step();
  }
  test::TempDir dir;
  PictureDatabase db;
};

TEST_F(FolderLibrary, AppendToAnyGroupSkipsWhatItHoldsAndKeepsTheCursor) {
  ASSERT_TRUE(db.AddCategory("other"));
  const RowId other = db.Category_id();
  ASSERT_TRUE(db.AddCategory("shown"));
  const RowId shown = db.Category_id();
  db.AppendPictures({"/a", "/b"});
  db.SelectPicture(1);
  EXPECT_EQ(db.AppendPicturesTo(shown, {"/b", "/c", "/c", "/d"}), 2);
  EXPECT_EQ(cursorPaths(), (Paths{"/a", "/b", "/c", "/d"}));
  EXPECT_EQ(db.currentPicture()->path, "/b");
  EXPECT_EQ(db.currentPicture()->order, 1);
  EXPECT_EQ(db.pictureAt(3)->order, 3);
  // Another group: the shown one is untouched.
  EXPECT_EQ(db.AppendPicturesTo(other, {"/a", "/x"}), 2);
  EXPECT_EQ(db.GroupPaths(other), (Paths{"/a", "/x"}));
  EXPECT_EQ(cursorPaths().size(), 4u);

  EXPECT_EQ(db.RemovePicturesFrom(shown, {"/a", "/zz"}), 1);
  EXPECT_EQ(cursorPaths(), (Paths{"/b", "/c", "/d"}));
  EXPECT_EQ(db.currentPicture()->path, "/b");
  EXPECT_EQ(db.pictureAt(2)->order, 2);
  EXPECT_EQ(db.GroupPaths(other), (Paths{"/a", "/x"}));
}

// The table is made when the first folder is kept, never at opening; deleting a group or
// erasing all its pictures forgets its folders.
TEST_F(FolderLibrary, KeptFoldersLiveInTheirOwnTableMadeOnFirstUse) {
  ASSERT_TRUE(db.AddCategory("a"));
  const RowId a = db.Category_id();
  EXPECT_TRUE(db.KeptFolders().empty());
  EXPECT_FALSE(db.ForgetFolder(a, "/none"));
  EXPECT_FALSE(hasTable());

  db.KeepFolder(a, "/p", true);
  db.KeepFolder(a, "/p", false);  // kept again: updated, not doubled
  db.KeepFolder(a, "/q", true);
  EXPECT_TRUE(hasTable());
  auto kept = db.KeptFolders();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].path, "/p");
  EXPECT_FALSE(kept[0].subfolders);
  EXPECT_EQ(kept[0].categoryId, a);
  EXPECT_TRUE(db.ForgetFolder(a, "/q"));
  EXPECT_FALSE(db.ForgetFolder(a, "/q"));
  EXPECT_EQ(db.KeptFolders().size(), 1u);

  db.AppendPictures({"/p/1.jpg"});
  db.AllErase();
  EXPECT_TRUE(db.KeptFolders().empty());
  EXPECT_EQ(db.pictureCount(), 0);

  db.KeepFolder(a, "/p", true);
  ASSERT_TRUE(db.AddCategory("b"));
  db.KeepFolder(db.Category_id(), "/r", true);
  db.SelectCategory(0);
  ASSERT_TRUE(db.DeleteCategory());
  kept = db.KeptFolders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].path, "/r");

  // A library file made before opens unchanged and reads as keeping no folder.
  db.Close();
  ASSERT_TRUE(db.Open(dir.file("Lumeno.sdb")));
  EXPECT_EQ(db.KeptFolders().size(), 1u);
}

}  // namespace
}  // namespace tapestra
