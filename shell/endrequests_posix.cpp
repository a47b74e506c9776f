// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX side of EndRequests: the signal handler only writes the signal's number to a pipe,
// which the event loop watches.
#include "shell/endrequests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int SignalCount = sizeof EndSignals / sizeof EndSignals[0];

int wakeUp[2] = {-1, -1};

void onEndSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // Never blocks: a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

} // namespace

struct EndRequests::Platform {
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[SignalCount] = {};
    bool installed[SignalCount] = {};
};

EndRequests::EndRequests(QObject* parent) : QObject(parent), platform(new Platform)
{
    if (::pipe(wakeUp) != 0) {
        wakeUp[0] = wakeUp[1] = -1;
        return;
    }
    for (int fd : wakeUp) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    platform->notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(platform->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(wakeUp[0], &byte, 1) != 1)
            return;
        platform->notifier->setEnabled(false);
        end(128 + byte);
    });

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal has the system's default effect.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction current = {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (::sigaction(EndSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        platform->installed[i] = ::sigaction(EndSignals[i], &action, &platform->previous[i]) == 0;
    }
}

EndRequests::~EndRequests()
{
    for (int i = 0; i < SignalCount; ++i)
        if (platform->installed[i])
            ::sigaction(EndSignals[i], &platform->previous[i], nullptr);
    delete platform->notifier;
    for (int& fd : wakeUp) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
