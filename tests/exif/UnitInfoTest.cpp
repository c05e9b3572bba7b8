// The picture information dialog on the offscreen platform: what it shows for a PNG, a camera
// JPEG and a JPEG without Exif, its heights, closing with Esc and Enter, and a picture that
// cannot be read.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "exif/UnitInfo.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Utf8Path.h"
#include "support/ExifFixtures.h"
#include "support/OffscreenApp.h"
#ifdef TAPESTRA_HEIF_TESTS
#include "support/FormatFixtures.h"
#endif
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

class Box final : public MessageBox {
 public:
  void error(const std::string& text) override { errors.push_back(text); }
  void warning(const std::string& text) override { errors.push_back(text); }
  void information(const std::string& text) override { errors.push_back(text); }
  std::vector<std::string> errors;
};

class InfoDialog : public testing::Test {
 protected:
  InfoDialog() {
    test::OffscreenApp("exif_ui_tests");
    dialog_ = std::make_unique<TFormInfo>(
        box_, PictureFacts{[this](const std::string&) { return group_; },
                           [](const std::string&) { return std::string("64 x 48 pix"); }});
  }

  std::string Write(const std::string& name, const test::Bytes& bytes) {
    return temp_.write(name, std::string(bytes.begin(), bytes.end())).string();
  }
  std::string Png() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = temp_.file("picture.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }
  std::string CameraJpeg() {
    const test::CameraExif camera(true, test::CompressJpeg(test::Pattern(16, 12)));
    return Write("camera.jpg", test::InsertAfterSoi(test::CompressJpeg(test::Pattern(64, 48)),
                                                    test::ExifSegment(camera.tiff())));
  }

  template <typename T>
  T* Child(const char* name) {
    return dialog_->findChild<T*>(QString::fromLatin1(name));
  }
  QStringList Lines(const char* memo) {
    return Child<QPlainTextEdit>(memo)->toPlainText().split(QLatin1Char('\n'));
  }

  test::TempDir temp_;
  Box box_;
  std::string group_ = "Holiday";
  std::unique_ptr<TFormInfo> dialog_;
};

TEST_F(InfoDialog, ControlsAsLaidOut) {
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("画像情報"));
  EXPECT_EQ(dialog_->objectName(), QStringLiteral("FormInfo"));
  EXPECT_FALSE(dialog_->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(Child<QLabel>("ImageThumbnail")->geometry(), QRect(8, 8, 105, 105));
  // Without a window frame (the offscreen platform) the client area is the whole outer height,
  // and the Exif text takes the height a title bar would have.
  EXPECT_EQ(Child<QPlainTextEdit>("MemoExif")->geometry(), QRect(8, 128, 337, 163 + 364 - 335));
  EXPECT_EQ(Child<QPlainTextEdit>("MemoInfo")->geometry(), QRect(128, 8, 217, 105));
  auto* ok = Child<QPushButton>("ButtonOK");
  EXPECT_EQ(ok->text(), QStringLiteral("確認"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_TRUE(Child<QPlainTextEdit>("MemoInfo")->isReadOnly());
  EXPECT_TRUE(Child<QPlainTextEdit>("MemoExif")->isReadOnly());
  EXPECT_EQ(Child<QPlainTextEdit>("MemoExif")->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Tab order: button, information, Exif.
  EXPECT_EQ(ok->nextInFocusChain(), Child<QPlainTextEdit>("MemoInfo"));
}

TEST_F(InfoDialog, PngHasNoExifBox) {
  const std::string png = Png();
  ASSERT_TRUE(dialog_->Fill(png));
  EXPECT_EQ(Lines("MemoInfo"),
            (QStringList{QStringLiteral("File: picture.png"), QStringLiteral("Category: Holiday"),
                         QStringLiteral("Size: 64 x 48 pix")}));
  const QPixmap thumbnail = Child<QLabel>("ImageThumbnail")->pixmap();
  EXPECT_EQ(thumbnail.size(), QSize(105, 78));  // 64 × 48 fitted into the box
  EXPECT_TRUE(Child<QPlainTextEdit>("MemoExif")->isHidden());
  EXPECT_EQ(dialog_->height(), 186);
  EXPECT_EQ(Child<QPushButton>("ButtonOK")->geometry(), QRect(270, 186 - 33, 75, 25));
}

// A Japanese name as the user wrote it: UTF-8 all the way, not the system's narrow code page.
TEST_F(InfoDialog, JapaneseFileNameIsShownAsItIs) {
  const std::string summer = PathUtf8(temp_.path() / Utf8Path("夏の海.jpg"));
  std::filesystem::copy_file(Utf8Path(CameraJpeg()), Utf8Path(summer));
  ASSERT_TRUE(dialog_->Fill(summer));
  EXPECT_EQ(Lines("MemoInfo")[0], QStringLiteral("File: 夏の海.jpg"));
  EXPECT_FALSE(Child<QLabel>("ImageThumbnail")->pixmap().isNull());
}

TEST_F(InfoDialog, CameraJpegShowsSectionsAndTraceAsRead) {
  ASSERT_TRUE(dialog_->Fill(CameraJpeg()));
  EXPECT_FALSE(Child<QPlainTextEdit>("MemoExif")->isHidden());
  EXPECT_EQ(dialog_->height(), 364);
  EXPECT_EQ(Child<QPushButton>("ButtonOK")->geometry(), QRect(270, 364 - 33, 75, 25));
  const QStringList lines = Lines("MemoExif");
  ASSERT_GT(lines.size(), 10);
  EXPECT_EQ(lines[0], QStringLiteral("<< 0th IFD >>"));
  // No NUL shown, labels kept (no text pass), the section breaks as empty lines.
  EXPECT_EQ(lines[1], QStringLiteral("画像入力機器のメーカ名=Maker"));
  for (const char* line :
       {"", "<< Exif IFD >>", "<< GPS IFD >>", "<< 1st IFD >>", "測光方式=分割測光(Pattern)",
        "フラッシュ=", "\tストロボ発光せず", "--------------------", "ADRS=$000002 TAG=$FFE1 APP1",
        "  Byte Order=$4D4D (ビッグエンディアン)"}) {
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
  }
  EXPECT_FALSE(Child<QPlainTextEdit>("MemoExif")->toPlainText().contains(QChar(0)));
  EXPECT_FALSE(Child<QLabel>("ImageThumbnail")->pixmap().isNull());
}

#ifdef TAPESTRA_HEIF_TESTS
// A phone's HEIC photo: its Exif block shows as a JPEG's would, without a marker trace.
TEST_F(InfoDialog, HeicPhotoShowsItsExifBlock) {
  const test::CameraExif camera(false);
  test::HeifOptions options;
  options.exif = camera.tiff();
  ASSERT_TRUE(dialog_->Fill(Write("phone.heic", test::EncodeHeif(test::Pattern(64, 48), options))));
  EXPECT_FALSE(Child<QPlainTextEdit>("MemoExif")->isHidden());
  const QStringList lines = Lines("MemoExif");
  ASSERT_GT(lines.size(), 10);
  EXPECT_EQ(lines[0], QStringLiteral("<< 0th IFD >>"));
  EXPECT_TRUE(lines.contains(QStringLiteral("画像入力機器のメーカ名=Maker")));
  EXPECT_TRUE(lines.contains(QStringLiteral("<< Exif IFD >>")));
  EXPECT_FALSE(lines.contains(QStringLiteral("--------------------")));
  EXPECT_EQ(Child<QLabel>("ImageThumbnail")->pixmap().size(), QSize(105, 78));
  // Without an Exif block there is nothing to show.
  ASSERT_TRUE(dialog_->Fill(Write("plain.heic", test::EncodeHeif(test::Pattern(64, 48)))));
  EXPECT_TRUE(Child<QPlainTextEdit>("MemoExif")->isHidden());
}
#endif

// The heights are outer ones: once the window is framed (the offscreen platform draws a thin
// frame) the frame comes off the client area. With the Exif text the laid-out 355 × 335 client
// area is the smallest and the dialog can be enlarged: the text grows and the button follows the
// corner. Without it there is nothing to grow.
TEST_F(InfoDialog, OuterHeightsAndEnlarging) {
  ASSERT_TRUE(dialog_->Fill(CameraJpeg()));
  dialog_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  const int frame = dialog_->frameGeometry().height() - dialog_->height();
  ASSERT_GT(frame, 0);
  EXPECT_EQ(dialog_->frameGeometry().height(), 364);
  EXPECT_EQ(dialog_->minimumSize(), QSize(355, 364 - frame));
  dialog_->resize(600, 700);
  EXPECT_EQ(dialog_->size(), QSize(600, 700));
  EXPECT_EQ(Child<QPlainTextEdit>("MemoExif")->geometry(), QRect(8, 128, 582, 528));
  EXPECT_EQ(Child<QPlainTextEdit>("MemoInfo")->geometry(), QRect(128, 8, 462, 105));
  EXPECT_EQ(Child<QPushButton>("ButtonOK")->geometry(), QRect(515, 667, 75, 25));
  dialog_->resize(300, 300);
  EXPECT_EQ(dialog_->size(), QSize(355, 364 - frame));

  ASSERT_TRUE(dialog_->Fill(Png()));
  EXPECT_EQ(dialog_->frameGeometry().height(), 186);
  EXPECT_EQ(dialog_->minimumSize(), dialog_->maximumSize());
  EXPECT_EQ(Child<QPlainTextEdit>("MemoInfo")->geometry(), QRect(128, 8, 217, 105));
  EXPECT_EQ(Child<QPushButton>("ButtonOK")->geometry(), QRect(270, 186 - frame - 33, 75, 25));
}

TEST_F(InfoDialog, JpegWithoutExifShowsTheTraceAlone) {
  ASSERT_TRUE(dialog_->Fill(Write("plain.jpg", test::CompressJpeg(test::Pattern(64, 48)))));
  const QStringList lines = Lines("MemoExif");
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], QString());
  EXPECT_EQ(lines[1], QStringLiteral("--------------------"));
  for (qsizetype i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].startsWith(QStringLiteral("ADRS=$"))) << lines[i].toStdString();
  }
  EXPECT_EQ(dialog_->height(), 364);
}

TEST_F(InfoDialog, PictureWithoutGroup) {
  group_.clear();
  ASSERT_TRUE(dialog_->Fill(Png()));
  EXPECT_EQ(Lines("MemoInfo")[1], QStringLiteral("Category: "));
}

TEST_F(InfoDialog, UnreadablePictureIsReportedNotShown) {
  const std::string missing = temp_.file("gone.jpg");
  dialog_->TrayIcon1DblClick(missing);
  ASSERT_EQ(box_.errors.size(), 1u);
  EXPECT_NE(box_.errors[0].find(missing), std::string::npos);
  EXPECT_FALSE(dialog_->isVisible());

  // The library's error reaches the user the same way.
  auto failing = std::make_unique<TFormInfo>(
      box_, PictureFacts{[](const std::string&) -> std::string {
                           throw std::runtime_error("database is locked");
                         },
                         [](const std::string&) { return std::string(); }});
  EXPECT_FALSE(failing->Fill(Png()));
  EXPECT_EQ(box_.errors.back(), "database is locked");
}

// Each monitor its own picture: the list names the monitors, the primary one's picture comes
// first, and choosing another monitor shows its picture.
TEST_F(InfoDialog, MonitorListChoosesWhosePictureIsShown) {
  const std::string png = Png(), jpeg = CameraJpeg();
  std::vector<Monitor> monitors(3);
  monitors[0] = {"DP-1", {0, 0, 1280, 800}, {1280, 800}};
  monitors[1] = {"HDMI-A-1", {1280, 0, 1024, 1024}, {1024, 1024}, 1.0, true};
  monitors[2] = {"", {2304, 0, 640, 480}, {640, 480}};
  const std::vector<MonitorPicture> choices = MonitorPictures(monitors, {png, jpeg});
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].label, "モニター1: DP-1 1280×800");
  EXPECT_EQ(choices[1].label, "モニター2: HDMI-A-1 1024×1024 (プライマリ)");
  EXPECT_EQ(choices[2].label, "モニター3: 640×480");
  EXPECT_EQ(choices[2].path, png);  // fewer pictures than monitors: they repeat
  // One monitor, or one picture for all: nothing to choose.
  EXPECT_TRUE(MonitorPictures({monitors[0]}, {png, jpeg}).empty());
  EXPECT_TRUE(MonitorPictures(monitors, {png}).empty());

  auto* combo = Child<QComboBox>("ComboMonitor");
  QTimer::singleShot(0, dialog_.get(), [&] {
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(Lines("MemoInfo")[0], QStringLiteral("File: camera.jpg"));
    // On the button's row, left of it.
    EXPECT_EQ(combo->y(), Child<QPushButton>("ButtonOK")->y());
    EXPECT_LT(combo->geometry().right(), Child<QPushButton>("ButtonOK")->x());
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(Lines("MemoInfo")[0], QStringLiteral("File: picture.png"));
    dialog_->accept();
  });
  dialog_->TrayIcon1DblClick(png, choices);
  EXPECT_TRUE(box_.errors.empty());

  // One picture again: no list.
  QTimer::singleShot(0, dialog_.get(), [&] {
    EXPECT_FALSE(combo->isVisible());
    dialog_->accept();
  });
  dialog_->TrayIcon1DblClick(png);
}

TEST_F(InfoDialog, EscEnterAndTheButtonClose) {
  const std::string png = Png();
  for (const auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    ASSERT_TRUE(dialog_->Fill(png));
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    QTest::keyClick(dialog_.get(), key);
    EXPECT_FALSE(dialog_->isVisible()) << key;
  }
  // Modal: the double click returns once the dialog is closed.
  QTimer::singleShot(0, dialog_.get(), [this] { Child<QPushButton>("ButtonOK")->click(); });
  dialog_->TrayIcon1DblClick(png);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tapestra
