#include "acquisition/savefile.h"
#include "dataset/datafile.h"
#include "shell/velmont.h"

#include <QMessageBox>
#include <QPushButton>

namespace
{

// Asks whether to write over an existing spectrum; anything but "Oui, continuer" (the other
// button, Escape, closing the box) means no.
bool confirmOverwrite(QWidget* parent, const QString& name)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Attention"));
    box.setText(overwriteQuestionText(name));
    QPushButton* yes = box.addButton(QStringLiteral("Oui, continuer"), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QString::fromUtf8("Annuler l'enregistrement"), QMessageBox::RejectRole);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

void VelMont::on_pushButton_3_clicked()
{
    if (ui.comboBox->currentIndex() <= 0)
        return;
    const QString name = ui.comboBox->currentText();
    if (receptionBuffer.isEmpty())
        return;
    const QByteArray content = spectrumFileContent(receptionBuffer);

    // The question looks at the converted text file, whatever the letter case of its name.
    if (!findExistingFile(textPathForName(name)).isEmpty() && !confirmOverwrite(this, name)) {
        appendRed(QString());
        appendRed(QString::fromUtf8(SaveCancelledMessage));
        return;
    }

    lastSavedName = name;
    // Written onto an existing file of that name in another letter case rather than beside it.
    const QString path = resolveDataPath(spectrumPathForName(name));
    const bool written = writeFileAtomically(path, content);

    convertAllSpectra();
    loadSpectra();

    appendRed(QString());
    appendRed(written ? QString::fromUtf8(SavedMessage) : saveFailedMessage(path));
}
