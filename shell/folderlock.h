// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class QLockFile;

// The working folder's lock: one KORVAL_IR at a time files spectra in a data/ folder, so that two
// programs cannot interleave their saves. The lock is the file data/.KORVAL_IR.lock, held for the
// program's whole life and removed when it ends; the lock of a program that no longer runs on
// this computer (killed, crashed) is taken over. A lock held by a program of another computer (a
// shared network folder) is never taken over.
class FolderLock
{
  public:
    explicit FolderLock(const QString& dataFolder = QStringLiteral("data"));
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    enum class Result {
        Held,       // this program holds the lock
        InUse,      // another running program holds it: holderPid() and holderHost() say which
        NoFolder,   // the folder does not exist (and was not to be made)
        Unavailable // the lock cannot be written (a read-only folder): nothing can be saved there
    };
    enum class Folder { MustExist, MakeIfMissing };
    // Takes the lock; with MakeIfMissing, a missing folder is made first (empty).
    Result take(Folder folder);

    qint64 holderPid() const { return pid; }
    QString holderHost() const { return host; }

  private:
    QString folder;
    std::unique_ptr<QLockFile> lock;
    qint64 pid = 0;
    QString host;
};

// The lock file's name inside the data folder.
inline const char* const FolderLockName = ".KORVAL_IR.lock";

// "KORVAL_IR est déjà ouvert sur ce dossier (programme n° PID) : fermez-le avant de le rouvrir."
QString folderInUseText(qint64 pid);
