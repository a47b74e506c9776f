// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What can stand at a file's name besides a regular file: a pipe, a link to /dev/zero, a device
// (which needs root), a link to nothing, a link to a regular file.

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QString>
#include <QTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>

enum class Special { Fifo, LinkToZero, ZeroDevice, DanglingLink, LinkToFile };
Q_DECLARE_METATYPE(Special)

// Makes one at path; false when it cannot be made here. A link to a file leads to "outside.TXT"
// in the working folder, which it writes with the given text.
inline bool makeSpecial(Special kind, const QString& path, const QByteArray& outsideText = "4400;1\n")
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case Special::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case Special::ZeroDevice: // the same device as /dev/zero
        return ::mknod(native.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0;
    case Special::DanglingLink:
        return QFile::link(QStringLiteral("nowhere.TXT"), path);
    case Special::LinkToFile: {
        QFile outside(QStringLiteral("outside.TXT"));
        return outside.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               outside.write(outsideText) == outsideText.size() &&
               QFile::link(QDir::current().filePath(QStringLiteral("outside.TXT")), path);
    }
    }
    return false;
}

// The three that hang a reader that takes them for files: one that waits for a writer, and two
// that never end.
inline void addHangingSpecialRows(const QString& name)
{
    QTest::newRow(qPrintable(name + QStringLiteral(" pipe"))) << Special::Fifo << name;
    QTest::newRow(qPrintable(name + QStringLiteral(" link to /dev/zero"))) << Special::LinkToZero << name;
    QTest::newRow(qPrintable(name + QStringLiteral(" device"))) << Special::ZeroDevice << name;
}
