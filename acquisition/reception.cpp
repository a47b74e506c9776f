#include "acquisition/reception.h"

#include <QtGlobal>

const char* const ReceptionOverflowMessage = "Réception interrompue : plus de 16 Mio reçus sans ##END=";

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
