// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/batchconversion.h"
#include "shell/velmont.h"

void VelMont::convertAllSpectra()
{
    ConversionHooks hooks;
    hooks.convert = convertDataFile;
    hooks.appendRed = [this](const QString& line) { appendRed(line); };
    hooks.isShown = [this](SpectrumId id) { return shownFlag(id) != 0; };
    // What the entry's toggle slot does; called only while the entry is hidden, so it shows it.
    hooks.show = [this](SpectrumId id) { toggleSpectrum(id); };
    runBatchConversion(lastSavedName, hooks);
}
