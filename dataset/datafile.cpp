#include "dataset/datafile.h"

#include <QDir>
#include <QFileInfo>

QString findExistingFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && info.isFile())
        return path;
    QDir dir = info.dir();
    if (!dir.exists())
        return QString();
    const QString wanted = info.fileName();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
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
