#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A fresh temporary folder that is the working folder for as long as the object lives.
class WorkDir
{
  public:
    WorkDir() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~WorkDir() { QDir::setCurrent(previous); }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

    // Writes a file below the folder, creating its directories.
    static void write(const QString& relativePath, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(relativePath).path());
        QFile file(relativePath);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    static QByteArray read(const QString& relativePath)
    {
        QFile file(relativePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir;
    QString previous;
};
