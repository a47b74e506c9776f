#include "dataset/datafile.h"

#include <QDir>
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
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString dirPart = path.left(path.size() - wanted.size());
            return dirPart + name;
        }
    }
    return QString();
}

QString resolveDataPath(const QString& path)
{
    const QString existing = findExistingFile(path);
    return existing.isEmpty() ? path : existing;
}
