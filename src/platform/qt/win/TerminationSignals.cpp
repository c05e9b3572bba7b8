#include "platform/system/TerminationSignals.h"

#include <windows.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <atomic>
#include <memory>
#include <utility>

#include "platform/system/win/SessionEndWindow.h"

namespace tapestra {
namespace {

std::function<void()> gOnTerminate;
std::function<void()> gOnSave;
std::atomic<bool> gTerminating{false};
HANDLE gDone = nullptr;
std::unique_ptr<SessionEndWindow> gSessionWindow;
bool gSessionEnding = false;

void RunOnce() {
  if (gTerminating.exchange(true)) return;
  if (gOnTerminate) gOnTerminate();
  if (gDone != nullptr) SetEvent(gDone);
}

// The session may end: everything is saved, and the program goes on.
void SaveForSessionEnd() {
  gSessionEnding = true;
  if (gOnSave) gOnSave();
}

// The session ends: the exit sequence, and what it saves only once the event loop has ended,
// now, since the process may end as soon as the system has its answer.
void EndWithSession() {
  RunOnce();
  if (gOnSave) gOnSave();
}

// Runs on a thread of the system's own: the exit sequence is handed to the event loop. For a
// closed console, a logoff or a shutdown the process ends when this returns, so it waits a
// little for the sequence to have saved the settings.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), &RunOnce, Qt::QueuedConnection);
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && gDone != nullptr) {
    WaitForSingleObject(gDone, 4000);
  }
  return TRUE;
}

}  // namespace

void InstallTerminationHandler(std::function<void()> onTerminate, std::function<void()> onSave) {
  gOnTerminate = std::move(onTerminate);
  gOnSave = std::move(onSave);
  gDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Started from a console window (only then: the program has none of its own).
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // A windowed program hears of the session's end through its top-level windows; the hidden
  // one of our own class is always there, and the installer finds it by that class to ask us to
  // end.
  gSessionWindow = std::make_unique<SessionEndWindow>(SessionEndWindow::Handlers{
      SaveForSessionEnd, EndWithSession, [] { gSessionEnding = false; }});
  // Qt's windows hear it too and say so: the question as commitDataRequest, which must not
  // end anything (another program may still cancel the log-off), the end as aboutToQuit.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                     [](QSessionManager&) { SaveForSessionEnd(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
      if (gSessionEnding) EndWithSession();
    });
  }
}

}  // namespace tapestra
