// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/savefile.h"
#include "dataset/datafile.h"
#include "shell/velmont.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// The text with a line break allowed (an invisible zero-width space) every Step characters in each
// run without spaces longer than LongRun. The box wraps its texts at spaces only: a long title
// written in one word would otherwise run past the box's edge and be cut off. Shorter runs (file
// names, paths) keep their lines whole.
QString breakableText(const QString& text)
{
    constexpr int LongRun = 24;
    constexpr int Step = 10;
    QString out;
    out.reserve(text.size() + text.size() / Step);
    int i = 0;
    while (i < text.size()) {
        int end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const int length = end - i;
        for (int k = 0; k < length; ++k) {
            if (length > LongRun && k > 0 && k % Step == 0)
                out += QChar(0x200B);
            out += text.at(i + k);
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        i = end;
    }
    return out;
}

// Asks whether to write over an existing spectrum; anything but "Oui, continuer" (the other
// button, Enter, Escape, closing the box) means no: a replacement must be chosen on purpose.
bool confirmOverwrite(QWidget* parent, const QString& name, const QString& details)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Attention"));
    box.setText(breakableText(overwriteQuestionText(name)));
    box.setInformativeText(breakableText(details));
    QPushButton* yes = box.addButton(QStringLiteral("Oui, continuer"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QString::fromUtf8("Annuler l'enregistrement"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

void VelMont::on_pushButton_3_clicked()
{
    // The text received since the start button.
    const QString& receptionBuffer = serialReception.receptionBuffer();
    if (ui.comboBox->currentIndex() <= 0)
        return;
    const QString name = ui.comboBox->currentText();
    if (receptionBuffer.isEmpty()) {
        appendRed(QString());
        appendRed(QString::fromUtf8(NothingReceivedMessage));
        return;
    }
    const QByteArray content = spectrumFileContent(receptionBuffer);

    // A cut, garbled or altered transmission is never filed: shifted or padded with zeros it would
    // pass for a spectrum.
    const ReceivedSpectrum received = examineReceivedText(content);
    if (received.problem != ReceivedSpectrum::Problem::None) {
        appendRed(QString());
        appendRed(receptionProblemMessage(received));
        appendRed(QString::fromUtf8(RetransmitMessage));
        return;
    }

    // Written onto an existing file of that name in another letter case rather than beside it.
    const QString path = resolveDataPath(spectrumPathForName(name));
    // The question looks at the converted text file, whatever the letter case of its name.
    const QString textFile = findExistingFile(textPathForName(name));
    if (!textFile.isEmpty() &&
        !confirmOverwrite(
            this, name, overwriteDetailsText(path, textFile, describeStoredSpectrum(path), received.title))) {
        appendRed(QString());
        appendRed(QString::fromUtf8(SaveCancelledMessage));
        return;
    }

    lastSavedName = name;
    const SaveOutcome outcome = saveSpectrumFile(path, content, QDateTime::currentDateTime());
    // A success is said before the conversion and the load, so that a failure of theirs (a full
    // disk for the text file or the CSV) comes after it and is the last word.
    const bool written = outcome.result == SaveOutcome::Result::Written;
    if (written) {
        appendRed(QString());
        appendRed(saveOutcomeMessage(path, outcome));
    }

    convertAllSpectra();
    loadSpectra();

    if (!written) {
        appendRed(QString());
        appendRed(saveOutcomeMessage(path, outcome));
    }
}
