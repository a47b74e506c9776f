// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ptylink/ptylink.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PtyLink::PtyLink()
{
    char buffer[256] = {};
    if (::openpty(&master, &slave, buffer, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    name = QString::fromLocal8Bit(buffer);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // A raw line, so that the bytes arrive as sent; the slave stays open so the pair lives on
    // between the program's openings of it.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
}

PtyLink::~PtyLink()
{
    pullCable();
    if (slave >= 0)
        ::close(slave);
}

bool PtyLink::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The line's buffer is full: let the program's port take what is there.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            continue;
        }
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void PtyLink::pullCable()
{
    if (master >= 0)
        ::close(master);
    master = -1;
}
