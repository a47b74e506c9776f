#include "acquisition/serialport.h"
#include "shell/commandline.h"
#include "shell/qttranslations.h"
#include "shell/velmont.h"

#include <QApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include "shell/windowsconsole.h"
#endif

namespace
{

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Prints the text on the standard output, or on the standard error for a failure. The status,
// or 74 when the text could not be written whole (a full disk behind a redirection, say).
int print(const QString& text, int status)
{
    const QByteArray bytes = text.toUtf8();
#ifdef Q_OS_WIN
    const bool written = writeToStartingConsole(bytes.toStdString(), status != 0);
#else
    std::FILE* stream = status == 0 ? stdout : stderr;
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), stream) == size_t(bytes.size()) &&
                         std::fflush(stream) == 0;
#endif
    return written || status != 0 ? status : 74;
}

// --list-ports and --help need no window system, so that they also work over a remote shell.
int runOnConsole(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    installQtFrenchTranslations(app);
    const CommandLine line = parseCommandLine(QCoreApplication::arguments());
    switch (line.action) {
    case CommandLine::Action::ListPorts:
        return print(serialPortListing().join(QStringLiteral("\n")) + QStringLiteral("\n"), 0);
    case CommandLine::Action::Help:
        return print(line.message, 0);
    default:
        return print(line.message, 64);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (wantsConsoleOnly(argumentsOf(argc, argv)))
        return runOnConsole(argc, argv);

    Q_INIT_RESOURCE(korval);
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_NativeWindows, true);
    installQtFrenchTranslations(app);
    const CommandLine line = parseCommandLine(QApplication::arguments());
    if (!line.port.isEmpty()) {
        setPortOption(line.port);
        rememberPort(line.port);
    }
    int result = 0;
    {
        VelMont window;
        window.show();
        result = QApplication::exec();
    }
    return result;
}
