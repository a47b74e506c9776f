// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/serialport.h"
#include "shell/commandline.h"
#include "shell/consoleonly.h"
#include "shell/endrequests.h"
#include "shell/folderlock.h"
#include "shell/qttranslations.h"
#include "shell/velmont.h"
#include "shell/workfolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QSysInfo>

namespace
{

// The port given with --port, for this run and the runs after it.
void takePortOption(const CommandLine& line)
{
    if (line.port.isEmpty())
        return;
    setPortOption(line.port);
    rememberPort(line.port);
}

// --list-ports and --help need no window system, so that they also work over a remote shell.
int runOnConsole(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    installQtFrenchTranslations(app);
    const CommandLine line = parseCommandLine(QCoreApplication::arguments());
    switch (line.action) {
    case CommandLine::Action::ListPorts:
        takePortOption(line);
        return printOnConsole(serialPortListing().join(QStringLiteral("\n")) + QStringLiteral("\n"), 0);
    case CommandLine::Action::Help:
        return printOnConsole(line.message, 0);
    default:
        return printOnConsole(line.message, 64);
    }
}

// Another KORVAL_IR files spectra in this folder: this one says so, on the console it was started
// from too, and ends without having written anything.
int refuseSecondProgram(const FolderLock& lock)
{
    const QString text = folderInUseText(lock.holderPid());
    printOnConsole(text + QStringLiteral("\n"), 1);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("KORVAL IR"), text);
    if (!lock.holderHost().isEmpty() && lock.holderHost() != QSysInfo::machineHostName())
        box.setInformativeText(QString::fromUtf8("Ordinateur : %1").arg(lock.holderHost()));
    box.exec();
    return 1;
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
    // A kill, a logout or Ctrl+C closes the windows and releases the port rather than leaving its
    // lock behind.
    EndRequests endRequests;
    // From the Start menu or in its own folder, the program works in a working folder made from
    // the demo bench on its first start.
    const CommandLine line = parseCommandLine(QApplication::arguments());
    const WorkFolderStart folder = enterWorkFolder(line.documents, QCoreApplication::applicationDirPath());
    if (!folder.error.isEmpty()) {
        printOnConsole(folder.error + QStringLiteral("\n"), 1);
        QMessageBox::critical(nullptr, QStringLiteral("KORVAL IR"), folder.error);
        return 1;
    }
    // One program at a time on a working folder, from before its first write to its end.
    FolderLock folderLock;
    const FolderLock::Result locked = folderLock.take(FolderLock::Folder::MustExist);
    if (locked == FolderLock::Result::InUse)
        return refuseSecondProgram(folderLock);
    takePortOption(line);
    int result = 0;
    {
        VelMont window;
        // Without data/, the start-up writes nothing (no text file, no CSV); the folder is made
        // only now, empty, to hold the lock, as the first save would make it.
        if (locked == FolderLock::Result::NoFolder &&
            folderLock.take(FolderLock::Folder::MakeIfMissing) == FolderLock::Result::InUse)
            return refuseSecondProgram(folderLock);
        window.show();
        result = QApplication::exec();
    }
    return result;
}
