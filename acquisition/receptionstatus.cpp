// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/receptionstatus.h"

#include "jcamp/jcamp.h"

// Works out the point count of a received text and words the link's status lines. The reader's
// stages run in order and the first failure ends with no count.
std::optional<std::uint32_t> receivedPointCount(const QString& received)
{
    JcampFile file;
    if (file.loadText(received.toLatin1().toStdString()) != JCAMP_OK || file.buildRecords() != JCAMP_OK ||
        file.buildBlocks() != JCAMP_OK)
        return std::nullopt;
    // The records of the first data block, as the header stage applies them: a later NPOINTS wins.
    for (const JcampBlock& block : file.blocks) {
        // The first block above type 1 decides alone: without NPOINTS there, the result is empty
        // even if a later block has one.
        if (block.dataType <= 1)
            continue;
        std::optional<std::uint32_t> points;
        for (std::size_t r = block.first; r <= block.last && r < file.records.size(); ++r)
            if (file.records[r].label == "NPOINTS")
                points = JcampHeader::readUnsigned(file.records[r].text(*file.lines));
        return points;
    }
    return std::nullopt;
}

QString listeningStatusText(const QString& device)
{
    return QString::fromUtf8("En écoute sur le port %1").arg(device);
}

QString linkLostStatusText(const QString& device, std::int64_t receivedBytes)
{
    // Both values go in one arg() call, so a "%2" inside device is not substituted.
    return QString::fromUtf8("Connexion perdue sur le port %1 : %2 octets reçus")
        .arg(device, QString::number(receivedBytes));
}
