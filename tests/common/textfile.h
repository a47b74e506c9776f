// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files as the tests write and read them: whole, as bytes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The whole content of the file at path; empty when it cannot be read.
inline QByteArray textFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file at path, creating its folders; false when it cannot be written.
inline bool writeTextFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
