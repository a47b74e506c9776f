#include "shell/consoleonly.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int printOnConsole(const QString& text, int status)
{
#ifdef Q_OS_WIN
    // A windowed program has no console of its own: it writes to the one it was started from.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    ::SetConsoleOutputCP(CP_UTF8);
#endif
    std::fputs(text.toUtf8().constData(), status == 0 ? stdout : stderr);
    return status;
}
