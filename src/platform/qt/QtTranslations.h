#pragma once

class QCoreApplication;

namespace tapestra {

// Loads Qt's own Japanese texts (qtbase_ja: file dialogs, message box buttons, "File not
// found", …) into the application, so that every standard dialog speaks the program's
// language whatever the session's locale. False when they are not installed; Qt then speaks
// English.
bool InstallQtJapanese(QCoreApplication& app);

}  // namespace tapestra
