// SPDX-License-Identifier: GPL-3.0-or-later
#include "calibration/calibrationtexts.h"

#include "dataset/datafile.h"
#include "jcamp/batchconversion.h"

#include <QDir>
#include <QDateTime>
#include <QFileInfo>

// Walks four fixed base names, pairs each spectrum found with its text file and rewrites the text
// when it is absent or out of date.
void refreshCalibrationTexts(const QString& folder)
{
    const QDir dir(folder);
    for (const char* base : {"0", "10", "20", "inconnu"}) {
        const QString jdx = findExistingFile(dir.filePath(QString::fromLatin1(base) + QStringLiteral(".JDX")));
        if (jdx.isEmpty())
            continue;
        const QString txt = resolveDataPath(dir.filePath(QString::fromLatin1(base) + QStringLiteral(".TXT")));
        const QFileInfo text(txt);
        // Equal times count as up to date, so only a strictly older text is converted again.
        if (!text.exists() || text.lastModified() < QFileInfo(jdx).lastModified())
            convertDataFile(jdx, txt);
    }
}
