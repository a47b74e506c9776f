// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/reception.h"

#include "acquisition/receptionstatus.h"

#include <QtGlobal>

// Gathers the serial bytes as Latin-1 text up to a capacity and tells when an end label completes.
// Text enters the buffer through take() alone, and restart() empties it; statusText() reads the
// buffer, byte count and flag they leave.
QString receptionOverflowMessage(int capacity)
{
    constexpr int MiB = 1024 * 1024;
    const QString amount = capacity % MiB == 0 ? QString::fromUtf8("%1 Mio").arg(capacity / MiB)
                                               : QString::fromUtf8("%1 octets").arg(capacity);
    return QString::fromUtf8("Réception interrompue : plus de %1 reçus sans %2")
        .arg(amount, QLatin1String(EndLabel));
}

namespace
{

// Appends text to buffer and tells whether an end label now completes in it.
bool appendAndFindEnd(QString& buffer, const QString& text)
{
    const QString label = QString::fromLatin1(EndLabel);
    // Backs up one character less than the label's length: with 6 characters and 100 already held,
    // the search starts at 95.
    const int from = qMax(0, buffer.size() - (label.size() - 1));
    buffer.append(text);
    return !text.isEmpty() && buffer.indexOf(label, from) >= 0;
}

} // namespace

void Reception::restart()
{
    buffer.clear();
    waiting = 0;
    endFound = false;
    byteCount = 0;
}

ReceptionStep Reception::take(const QByteArray& bytes)
{
    byteCount += bytes.size();
    QByteArray kept = bytes;
    kept.replace('\0', QByteArray());
    const QString text = QString::fromLatin1(kept);

    const int room = qMax(0, limit - buffer.size());
    // With a limit of 10 and 8 held, 5 new characters keep 2; a label completed by those 2 still
    // counts as EndFound.
    const bool fits = text.size() <= room;
    if (appendAndFindEnd(buffer, fits ? text : text.left(room))) {
        endFound = true;
        waiting = 0;
        return ReceptionStep::EndFound;
    }
    // Once an end label has come, excess text is dropped without reporting Overflow.
    if (fits || endFound)
        return ReceptionStep::Continue;
    waiting = 0;
    return ReceptionStep::Overflow;
}

QString Reception::statusText() const
{
    const QString bytes = QString::number(byteCount);
    if (!endFound)
        return QString::fromUtf8("Réception en cours : %1 octets reçus").arg(bytes);
    // Parses the whole buffer again on each call.
    const std::optional<std::uint32_t> points = receivedPointCount(buffer);
    if (!points)
        return QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS absent").arg(bytes);
    return QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS = %2").arg(bytes, QString::number(*points));
}
