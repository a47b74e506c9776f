#include "dataset/csvexport.h"

#include "dataset/catalogue.h"
#include "dataset/datafile.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <string>
#include <string_view>

QString csvHeaderLine()
{
    QString line = QStringLiteral("abscisse");
    for (const CatalogueEntry& entry : catalogue())
        line += QStringLiteral(" ; ") + QString::fromUtf8(entry.csv);
    return line;
}

QString csvDataLine(const QAbstractItemModel& model, int row)
{
    QString line;
    line.reserve(16 * (model.columnCount() + 1)); // "-1.23457e-05 ; " and the like
    line += QString::number(wavenumberOfPoint(row)) + QStringLiteral(" ; ");
    for (int k = 0; k < model.columnCount(); ++k) {
        line += QString::number(model.data(model.index(row, k), Qt::DisplayRole).toDouble(), 'g', 6);
        line += QStringLiteral(" ; ");
    }
    return line;
}

QByteArray csvText(const QAbstractItemModel& model)
{
    QByteArray text = csvHeaderLine().toUtf8();
    text += '\n';
    for (int i = 0; i < model.rowCount(); ++i) {
        text += csvDataLine(model, i).toUtf8();
        text += '\n';
    }
    return text;
}

bool writeCsvFile(const QString& path, const QByteArray& text, QString* reason)
{
    const QString target = resolveDataPath(path);
    // A table that has not changed since the last load leaves its file as it is: writing the same
    // bytes again would change only its date, and each replacement costs a flush to disk. Only a
    // plain file is compared: a link is replaced whatever it leads to.
    const QFileInfo info(target);
    std::string old;
    if (info.isFile() && !info.isSymLink() && readDataFile(target, old) &&
        std::string_view(old) == std::string_view(text.constData(), static_cast<size_t>(text.size())))
        return true;
    return replaceDataFile(target, text, reason);
}

QStringList csvFailureLines(const QString& reason)
{
    return {QString(), QString::fromUtf8("Échec de l'écriture de ") + QString::fromUtf8(CsvPath) +
                           QStringLiteral(" : ") + reason};
}
