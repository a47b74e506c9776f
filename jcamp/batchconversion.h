// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataset/catalogue.h"
#include "jcamp/jcamp.h"

#include <QString>
#include <array>
#include <functional>

// One step of the batch conversion: a measured catalogue entry, the JCAMP-DX file it is converted
// from and the text file it is converted to, the error line shown when that fails, and the combo
// box name that, saved last, makes the step show the spectrum (empty for the four solutions).
struct ConversionStep {
    SpectrumId id;
    QString jdxPath;
    QString txtPath;
    QString failureMessage;
    QString savedName;
};

// The ten steps, in catalogue order.
const std::array<ConversionStep, MeasuredCount>& conversionSteps();

// The three red lines of a failed step.
QStringList conversionFailureLines(const ConversionStep& step);

// Whether a successful step must show its spectrum: it has a name, the spectrum is hidden and it
// is the one saved last (letter case included).
bool showsAfterConversion(const ConversionStep& step, const QString& lastSavedName, bool shown);

// The result of converting one file: the reader's status (0 is success) and, on failure, why in
// French (the text file could not be written for status 3, the JCAMP-DX file could not be read
// for the others); after a success, what the checks of the data lines found (the text file holds
// what the reader decoded all the same).
struct ConversionOutcome {
    int status = 0;
    QString reason;
    JcampDamage damage;
};

// The line that says why a text file could not be written.
QString conversionReasonLine(const QString& txtPath, const QString& reason);

// The line that says why a JCAMP-DX file could not be read.
QString unreadableReasonLine(const QString& jdxPath, const QString& reason);

// The line that says the values shown under the name just saved are those of its old text file.
QString staleValuesLine(const QString& savedName);

// The line that says a converted file seems damaged on disk.
QString damageWarningLine(const QString& jdxPath, const JcampDamage& damage);

// What the batch conversion needs from its surroundings, so that it runs without a window.
struct ConversionHooks {
    // Converts one file. Gets the paths of the files to read and write.
    std::function<ConversionOutcome(const QString& jdxPath, const QString& txtPath)> convert;
    std::function<void(const QString& line)> appendRed;
    std::function<bool(SpectrumId id)> isShown;
    std::function<void(SpectrumId id)> show;
};

// Runs the ten steps. A step whose JCAMP-DX file is missing (under any letter case) is skipped; the
// text file is written to an existing file of another letter case rather than beside it. A failed
// step shows its three lines, and a fourth with the reason when there is one (why the text file
// could not be written, or why the JCAMP-DX file could not be read);
// when it is the spectrum saved last and its old text file is there to be loaded, one more says
// that the values shown are the old ones. A step whose file seems damaged shows the warning line.
void runBatchConversion(const QString& lastSavedName, const ConversionHooks& hooks);

// The conversion AsciiExport runs, with ";" between the columns, for a text file of data/, which
// must be a real file: a pipe or a device there is refused rather than written to. Says why it
// failed, and what the checks of a converted file found.
ConversionOutcome convertDataFile(const QString& jdxPath, const QString& txtPath);
