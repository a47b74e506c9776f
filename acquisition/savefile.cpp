#include "acquisition/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

const char* const SaveCancelledMessage = "Enregistrement annulé";
const char* const SavedMessage = "Donnees sauvegardees";

QString textPathForName(const QString& name)
{
    QString path = QStringLiteral("data/") + name;
    path.replace(QStringLiteral("JDX"), QStringLiteral("TXT"), Qt::CaseSensitive);
    return path;
}

QString spectrumPathForName(const QString& name)
{
    return QStringLiteral("data/") + name;
}

QString overwriteQuestionText(const QString& name)
{
    return QString::fromUtf8("Il existe déjà un spectre portant le nom de ") + name +
           QString::fromUtf8(". \n Etes-vous sûr de vouloir enregistrer par dessus ce spectre ?");
}

QString saveFailedMessage(const QString& path)
{
    return QString::fromUtf8("Échec de l'enregistrement : impossible d'écrire le fichier ") + path;
}

QByteArray spectrumFileContent(const QString& received)
{
    QString text = received;
    text.remove(QLatin1Char('\r'));
    // The received text came in one character per byte; writing it back the same way keeps the
    // instrument's bytes as they were sent.
    QByteArray content = text.toLatin1();
    content.append('\n');
    return content;
}

bool writeFileAtomically(const QString& path, const QByteArray& content)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
