// Qt's own texts in Japanese, whatever the locale (the tests run under C.UTF-8).

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/QtTranslations.h"
#include "support/OffscreenApp.h"

namespace tapestra::test {
namespace {

TEST(QtTranslationsTest, StandardDialogsSpeakJapanese) {
  QApplication& app = OffscreenApp("platform_qt_tests");
  ASSERT_TRUE(InstallQtJapanese(app));

  // The buttons of our message boxes.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tapestra"), QStringLiteral("x"),
                  QMessageBox::Abort | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Abort)->text(), QStringLiteral("中止"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));

  // The open-picture dialog.
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("開く"));
  const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text(), QStringLiteral("アドレス:"));
}

}  // namespace
}  // namespace tapestra::test
