#include "platform/system/TerminationSignals.h"

#include <windows.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <atomic>
#include <utility>

namespace tapestra {
namespace {

std::function<void()> gOnTerminate;
std::atomic<bool> gTerminating{false};
HANDLE gDone = nullptr;

void RunOnce() {
  if (gTerminating.exchange(true)) return;
  if (gOnTerminate) gOnTerminate();
  if (gDone != nullptr) SetEvent(gDone);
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

void InstallTerminationHandler(std::function<void()> onTerminate) {
  gOnTerminate = std::move(onTerminate);
  gDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // A logoff reaches a windowed program as the session's end, which Qt reports here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [] { RunOnce(); });
  }
}

}  // namespace tapestra
