// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/consoleonly.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include "shell/windowsconsole.h"
#endif

// Decodes the arguments before any application object exists, and prints text so that a failed
// write shows in the exit status.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int printOnConsole(const QString& text, int status)
{
    const QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    const bool written = writeToStartingConsole(bytes.toStdString(), status != 0);
#else
    std::FILE* stream = status == 0 ? stdout : stderr;
    // Buffered text may meet a full disk only at the flush, so both results count.
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stream) == size_t(bytes.size()) &&
                         std::fflush(stream) == 0;
#endif
    // An unwritten text turns 0 into 74, but 1 stays 1.
    return written || status != 0 ? status : 74;
}
