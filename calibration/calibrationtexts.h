// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text files the calibration reads, made from their spectra when KORVAL_IR has not made them
// yet, as on a working folder just made from the demo bench: for each of the solvent, the two
// references and the unknown whose JCAMP-DX file is in folder (under any letter case), the text
// file is converted when it is missing or older than the spectrum. A conversion that fails stops
// nothing: the calibration then reports the file it cannot read.
void refreshCalibrationTexts(const QString& folder);
