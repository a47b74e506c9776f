// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/folderlock.h"

#include <QDir>
#include <QLockFile>

FolderLock::FolderLock(const QString& dataFolder) : folder(dataFolder) {}

FolderLock::~FolderLock() = default;

FolderLock::Result FolderLock::take(Folder how)
{
    if (lock && lock->isLocked())
        return Result::Held;
    if (!QFileInfo(folder).isDir()) {
        if (how == Folder::MustExist)
            return Result::NoFolder;
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return Result::Unavailable;
    }
    lock = std::make_unique<QLockFile>(QDir(folder).filePath(QString::fromLatin1(FolderLockName)));
    // Only a program that no longer runs leaves a stale lock: a lock is never taken over for its age.
    lock->setStaleLockTime(0);
    // A holder that ends between the attempt and the reading of its lock leaves the lock free.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (lock->tryLock(0))
            return Result::Held;
        if (lock->error() != QLockFile::LockFailedError)
            return Result::Unavailable;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application))
            return Result::InUse;
    }
    pid = 0;
    host.clear();
    return Result::InUse;
}

QString folderInUseText(qint64 pid)
{
    return QString::fromUtf8(
               "KORVAL_IR est déjà ouvert sur ce dossier (programme n° %1) : fermez-le avant de le "
               "rouvrir.")
        .arg(pid);
}
