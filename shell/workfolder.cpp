// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/workfolder.h"

#include "dataset/datafile.h"
#include "jcamp/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace
{

// Whether this program may create a file in folder: tried for real, since rights, a read-only disk
// and the system's protection of Program Files all say no in their own way.
bool mayWriteIn(const QString& folder)
{
    // Qt fills the X's with a unique name and deletes the file when probe goes out of scope, so
    // the test overwrites nothing.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".korval-essai-XXXXXX")));
    return probe.open();
}

QString failureReason(platform::Failure failure)
{
    return QString::fromUtf8(platform::failureText(failure));
}

} // namespace

QString documentsWorkFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("KORVAL IR"));
}

QString benchBeside(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("exemple/data"));
}

QString chosenWorkFolder(bool documents, const QString& current, const QString& programFolder,
                         const QString& documentsFolder)
{
    if (documents)
        return documentsFolder;
    // QDir compares the folders rather than their spelling, so two ways of writing the same path
    // still match.
    if (QDir(current) != QDir(programFolder) || !QFileInfo(benchBeside(programFolder)).isDir())
        return QString();
    // The write test runs only once the bench is found, so a program started elsewhere creates no
    // probe file.
    return mayWriteIn(programFolder) ? programFolder : documentsFolder;
}

bool prepareWorkFolder(const QString& folder, const QString& bench, QString* reason)
{
    // Callers may pass a null reason; every failure below goes through here and returns false.
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    platform::Failure failure = platform::Failure::None;
    if (!platform::makeFolder(nativePath(folder), &failure))
        return fail(failureReason(failure));
    const QString data = QDir(folder).filePath(QStringLiteral("data"));
    // exists() follows links and is false for one whose target is missing. The second test makes
    // such a link count as data too, so it is left alone.
    if (QFileInfo::exists(data) || QFileInfo(data).isSymLink())
        return true;

    // Made inside folder itself, so the last step is a rename on the same disk and not another
    // copy. Until auto-removal is turned off, each early return deletes whatever was copied.
    QTemporaryDir copy(QDir(folder).filePath(QStringLiteral(".data-XXXXXX")));
    if (!copy.isValid())
        return fail(copy.errorString());
    const QDir source(bench);
    // Only the files directly in bench are copied, not its subfolders. A missing or empty bench
    // gives no names, and data is then made empty.
    for (const QString& name : source.entryList(QDir::Files, QDir::Name)) {
        std::string content;
        if (!readDataFile(source.filePath(name), content))
            return fail(QString::fromUtf8("impossible de lire %1")
                            .arg(QDir::toNativeSeparators(source.filePath(name))));
        QString why;
        if (!replaceDataFileIfChanged(QDir(copy.path()).filePath(name),
                                      QByteArray(content.data(), int(content.size())), &why))
            return fail(why);
    }
    if (!platform::moveWithoutReplacing(nativePath(copy.path()), nativePath(data), &failure)) {
        // Another program starting at the same time made it first: its copy is as good.
        if (QFileInfo(data).isDir())
            return true;
        return fail(failureReason(failure));
    }
    // The folder no longer has its temporary name, so nothing is left to remove. When another
    // program's data was found instead, auto-removal stays on and the spare copy goes.
    copy.setAutoRemove(false);
    return true;
}

WorkFolderStart enterWorkFolder(bool documents, const QString& programFolder)
{
    WorkFolderStart start;
    start.folder = chosenWorkFolder(documents, QDir::currentPath(), programFolder, documentsWorkFolder());
    if (start.folder.isEmpty())
        return start;
    QString reason;
    // The folder is entered only if it was prepared. When entering is what fails, reason is still
    // empty and gets its own text below.
    if (!prepareWorkFolder(start.folder, benchBeside(programFolder), &reason) ||
        !QDir::setCurrent(start.folder)) {
        if (reason.isEmpty())
            reason = QString::fromUtf8("impossible d'y entrer");
        // Both values go in through one arg call, so a "%2" within the folder's path is not taken
        // for a placeholder.
        start.error = QString::fromUtf8("Impossible de préparer le dossier de travail %1 : %2")
                          .arg(QDir::toNativeSeparators(start.folder), reason);
    }
    // After a failure the folder stays set beside the error, so only an empty error means that the
    // folder was entered.
    return start;
}
