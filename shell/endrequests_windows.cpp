// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of EndRequests: Ctrl+C, the closing of the console, the logoff and the
// shut-down reach a console handler on a thread of the system's, which hands them to the event
// loop; a windowed program hears of the logoff through Qt's session management.
#include "shell/endrequests.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <windows.h>

namespace
{

constexpr int EndedStatus = 1;

EndRequests* instance = nullptr;
// Set once the windows are closed and the object is gone: the system ends the process as soon as
// the handler returns from a close, logoff or shut-down event.
HANDLE ended = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    QMetaObject::invokeMethod(instance, "end", Qt::QueuedConnection, Q_ARG(int, EndedStatus));
    // The system allows a few seconds before it ends the process anyway.
    ::WaitForSingleObject(ended, 4000);
    return TRUE;
}

} // namespace

struct EndRequests::Platform {
};

EndRequests::EndRequests(QObject* parent) : QObject(parent), platform(new Platform)
{
    instance = this;
    ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { end(EndedStatus); });
}

EndRequests::~EndRequests()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (ended)
        ::SetEvent(ended);
}
