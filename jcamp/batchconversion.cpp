// SPDX-License-Identifier: GPL-3.0-or-later
#include "jcamp/batchconversion.h"

#include "dataset/datafile.h"
#include "jcamp/jcamp.h"

#include <QFileInfo>
#include <QStringList>

// Converts the measured spectra's JCAMP-DX files to text files and reports problems as red lines.
// conversionSteps builds the table of steps from the catalogue; runBatchConversion walks it, finds
// each step's files and calls the convert hook, a role convertDataFile can fill. The outcome
// decides which of the line builders are used and whether the spectrum is then shown.
const std::array<ConversionStep, MeasuredCount>& conversionSteps()
{
    // Built on the first call and kept until the program ends, so references to the steps stay
    // valid.
    static const std::array<ConversionStep, MeasuredCount> steps = [] {
        std::array<ConversionStep, MeasuredCount> table;
        for (int k = 0; k < MeasuredCount; ++k) {
            // k serves as both table index and SpectrumId, so the measured spectra must hold the
            // ids from 0 to MeasuredCount - 1.
            const CatalogueEntry& entry = catalogueEntry(static_cast<SpectrumId>(k));
            const QString txtPath = QString::fromUtf8(entry.txtPath);
            table[static_cast<size_t>(k)] = {
                entry.id, QString::fromUtf8(entry.jdxPath), txtPath,
                QStringLiteral("Erreur enregistrement de ") + QFileInfo(txtPath).fileName(),
                entry.showsWhenSaved ? QString::fromUtf8(entry.comboText) : QString()};
        }
        return table;
    }();
    return steps;
}

QStringList conversionFailureLines(const ConversionStep& step)
{
    return {QString(), step.failureMessage,
            QStringLiteral("Merci de refaire l enregistrement du spectre sur l'ordinateur")};
}

QString conversionReasonLine(const QString& txtPath, const QString& reason)
{
    return QString::fromUtf8("impossible d'écrire ") + txtPath + QStringLiteral(" : ") + reason;
}

QString unreadableReasonLine(const QString& jdxPath, const QString& reason)
{
    return jdxPath + QStringLiteral(" : ") + reason;
}

QString staleValuesLine(const QString& savedName)
{
    return QString::fromUtf8("Les valeurs affichées pour %1 sont celles de l'ancien spectre").arg(savedName);
}

QString damageWarningLine(const QString& jdxPath, const JcampDamage& damage)
{
    return QStringLiteral("Attention : ") + jdxPath + QString::fromUtf8(" semble endommagé (") +
           QString::fromStdString(damageText(damage)) +
           QString::fromUtf8(") : refaites l'enregistrement de ce spectre");
}

bool showsAfterConversion(const ConversionStep& step, const QString& lastSavedName, bool shown)
{
    // The test for an empty name keeps a nameless step from matching an equally empty
    // lastSavedName.
    return !step.savedName.isEmpty() && !shown && lastSavedName == step.savedName;
}

void runBatchConversion(const QString& lastSavedName, const ConversionHooks& hooks)
{
    for (const ConversionStep& step : conversionSteps()) {
        const QString jdx = findExistingFile(step.jdxPath);
        if (jdx.isEmpty())
            continue;
        const QString txt = resolveDataPath(step.txtPath);
        const ConversionOutcome outcome = hooks.convert(jdx, txt);
        // The stale-values check below compares with the catalogue's combo text, not
        // step.savedName, because that is empty for entries that are not shown when saved.
        if (outcome.status != 0) {
            for (const QString& line : conversionFailureLines(step))
                hooks.appendRed(line);
            // The status picks the file to name: the text file when the output could not be
            // opened, the JCAMP-DX file otherwise.
            if (!outcome.reason.isEmpty())
                hooks.appendRed(outcome.status == JCAMP_CANNOT_OPEN_OUTPUT
                                    ? conversionReasonLine(txt, outcome.reason)
                                    : unreadableReasonLine(jdx, outcome.reason));
            // The load that follows shows the text file of before under the name just saved.
            if (lastSavedName == QString::fromUtf8(catalogueEntry(step.id).comboText) &&
                !findExistingFile(step.txtPath).isEmpty())
                hooks.appendRed(staleValuesLine(lastSavedName));
            continue;
        }
        // Damage does not stop the step: the warning appears and the spectrum may still be shown.
        if (outcome.damage.kind != JcampDamage::Kind::None)
            hooks.appendRed(damageWarningLine(jdx, outcome.damage));
        // The hidden state is asked for just before the call because show may be a toggle, which
        // would hide a spectrum already on display.
        if (showsAfterConversion(step, lastSavedName, hooks.isShown(step.id)))
            hooks.show(step.id);
    }
}

ConversionOutcome convertDataFile(const QString& jdxPath, const QString& txtPath)
{
    JcampConversionDetails details;
    ConversionOutcome outcome;
    outcome.status = convertJcamp(nativePath(jdxPath), nativePath(txtPath), ";", &details);
    // An output failure gives the more precise reason and goes first; the reader's own problem is
    // used only when there is none and the status is not success.
    if (details.outputFailure != platform::Failure::None)
        outcome.reason = QString::fromUtf8(platform::failureText(details.outputFailure));
    else if (outcome.status != JCAMP_OK)
        outcome.reason = QString::fromStdString(problemText(details.problem));
    // Copied on failure too, though runBatchConversion looks at it only when the status is 0.
    outcome.damage = details.damage;
    return outcome;
}
