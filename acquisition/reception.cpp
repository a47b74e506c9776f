#include "acquisition/reception.h"

#include <QtGlobal>

QString receptionOverflowMessage(int capacity)
{
    constexpr int MiB = 1024 * 1024;
    const QString amount = capacity % MiB == 0 ? QString::fromUtf8("%1 Mio").arg(capacity / MiB)
                                               : QString::fromUtf8("%1 octets").arg(capacity);
    return QString::fromUtf8("Réception interrompue : plus de %1 reçus sans %2")
        .arg(amount, QLatin1String(EndLabel));
}

QString decodeSerialChunk(const QByteArray& bytes)
{
    QByteArray kept = bytes;
    kept.replace('\0', QByteArray());
    return QString::fromLatin1(kept);
}

bool appendChunkAndFindEnd(QString& buffer, const QString& chunk)
{
    const QString label = QString::fromLatin1(EndLabel);
    const int from = qMax(0, buffer.size() - (label.size() - 1));
    buffer.append(chunk);
    return !chunk.isEmpty() && buffer.indexOf(label, from) >= 0;
}

ReceptionStep appendChunkWithinCapacity(QString& buffer, const QString& chunk, int capacity)
{
    const int room = qMax(0, capacity - buffer.size());
    if (chunk.size() <= room)
        return appendChunkAndFindEnd(buffer, chunk) ? ReceptionStep::EndFound : ReceptionStep::Continue;
    if (appendChunkAndFindEnd(buffer, chunk.left(room)))
        return ReceptionStep::EndFound;
    return buffer.contains(QLatin1String(EndLabel)) ? ReceptionStep::Continue : ReceptionStep::Overflow;
}
