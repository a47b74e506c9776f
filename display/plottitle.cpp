// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plottitle.h"

// Builds the plot's title by joining the titles of the shown catalogue entries, counting them
// first to place the separators.
QString plotTitleFor(const std::array<bool, SpectrumCount>& shownInCatalogueOrder)
{
    int remaining = 0;
    for (bool shown : shownInCatalogueOrder)
        remaining += shown ? 1 : 0;

    QString text;
    for (const CatalogueEntry& entry : catalogue()) {
        if (!shownInCatalogueOrder[static_cast<size_t>(entry.id)])
            continue;
        text += QString::fromUtf8(entry.title);
        // With two shown, 1 is left after the first title, so " + " follows; then 0.
        if (--remaining > 0)
            text += QStringLiteral(" + ");
    }
    return text.isEmpty() ? QStringLiteral("Spectres IR des solutions") : text;
}
