// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/datafile.h"

#include "jcamp/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString findExistingFile(const QString& path)
{
    const QFileInfo info(path);
    QDir dir = info.dir();
    if (!dir.exists())
        return QString();
    // Every spelling of a name must reach the same file, even when the folder holds several
    // files that differ only in case: take the first match in name order, not the exact one.
    const QString wanted = info.fileName();
    const QString dirPart = path.left(path.size() - wanted.size());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // QFileInfo::isFile follows links and holds only for regular files: a pipe would block
        // its reader and a link to /dev/zero would never end.
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 && QFileInfo(dirPart + name).isFile())
            return dirPart + name;
    }
    return QString();
}

bool readDataFile(const QString& path, std::string& content)
{
    return platform::readRegularFile(nativePath(path), content);
}

QString resolveDataPath(const QString& path)
{
    const QString existing = findExistingFile(path);
    return existing.isEmpty() ? path : existing;
}

bool replaceDataFile(const QString& path, const QByteArray& content, QString* reason,
                     const std::function<bool(QString* reason)>& beforeReplace)
{
    platform::FileWriter writer;
    const bool ready = writer.open(nativePath(path)) &&
                       writer.write(content.constData(), static_cast<std::size_t>(content.size())) &&
                       writer.flush();
    if (ready && beforeReplace && !beforeReplace(reason))
        return false; // the writer takes its temporary file away
    if (ready && writer.commit())
        return true;
    if (reason)
        *reason = QString::fromUtf8(platform::failureText(writer.failure()));
    return false;
}

bool replaceDataFileIfChanged(const QString& path, const QByteArray& content, QString* reason)
{
    platform::Failure why = platform::Failure::None;
    if (platform::replaceFileIfChanged(nativePath(path), content.constData(),
                                       static_cast<std::size_t>(content.size()), &why))
        return true;
    if (reason)
        *reason = QString::fromUtf8(platform::failureText(why));
    return false;
}

std::string nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
