// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/catalogue.h"

#include <QString>
#include <array>

// The plot title for the shown spectra, flags given in catalogue order: the title fragments of
// the shown entries joined by " + ", or "Spectres IR des solutions" when nothing is shown.
QString plotTitleFor(const std::array<bool, SpectrumCount>& shownInCatalogueOrder);
