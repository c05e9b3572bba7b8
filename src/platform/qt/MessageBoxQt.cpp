#include "platform/qt/MessageBoxQt.h"

#include <QMessageBox>
#include <QString>
#include <iostream>

namespace tapestra {
void QtMessageBox::show(int icon, const std::string& text, int button) const {
  if (toStandardError_) {
    std::cerr << "tapestra: " << text << std::endl;
    return;
  }
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), QStringLiteral("Tapestra"),
                  QString::fromStdString(text), static_cast<QMessageBox::StandardButton>(button));
  box.exec();
}

void QtMessageBox::error(const std::string& text) {
  show(QMessageBox::Critical, text, QMessageBox::Abort);
}
void QtMessageBox::warning(const std::string& text) {
  show(QMessageBox::Warning, text, QMessageBox::Ok);
}
void QtMessageBox::information(const std::string& text) {
  show(QMessageBox::Information, text, QMessageBox::Ok);
}

}  // namespace tapestra
