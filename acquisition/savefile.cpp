// SPDX-License-Identifier: GPL-3.0-or-later
#include "acquisition/savefile.h"

#include "acquisition/reception.h"
#include "dataset/datafile.h"
#include "jcamp/jcamp.h"
#include "jcamp/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

const char* const SaveCancelledMessage = "Enregistrement annulé";
const char* const SavedMessage = "Donnees sauvegardees";
const char* const IncompleteReceptionMessage =
    "Échec de l'enregistrement : la transmission est incomplète (pas de ##END=)";
const char* const NotJcampReceptionMessage =
    "Échec de l'enregistrement : le texte reçu n'est pas un spectre JCAMP-DX";
const char* const RetransmitMessage =
    "Relancez la transmission : appuyez sur Démarrage, puis envoyez le spectre depuis le spectromètre";
const char* const NothingReceivedMessage =
    "Rien à enregistrer : aucun spectre n'a été reçu depuis le dernier Démarrage";

namespace
{

// The title record's text, as the reader reads it, when the file's first record is one.
std::optional<QString> titleOf(const JcampFile& file)
{
    if (!file.lines || file.records.empty() || file.records[0].label != "TITLE")
        return std::nullopt;
    const std::string_view title = file.records[0].text(*file.lines);
    return QString::fromLatin1(title.data(), static_cast<int>(title.size()));
}

// A title in the question: quoted, cut when it would not fit on a line, or "sans titre".
QString titlePhrase(const QString& title)
{
    constexpr int MaxShown = 80;
    if (title.isEmpty())
        return QStringLiteral("sans titre");
    const QString shown = title.size() > MaxShown ? title.left(MaxShown) + QString::fromUtf8("…") : title;
    return QString::fromUtf8("« ") + shown + QString::fromUtf8(" »");
}

// Keeps the file at path under the first free backup name as well: a second name of the same file,
// or where the disk has no such names a copy, on the disk before this returns. path itself stays
// as it is until the new file takes its place. Nothing in the backup folder is ever replaced: a
// taken name only moves on to the next.
bool keepOldFile(const QString& path, const QDateTime& when, QString* backup, QString* reason)
{
    constexpr int MaxAttempts = 1000;
    platform::Failure why = platform::Failure::None;
    if (platform::makeFolder(nativePath(backupFolderFor(path)), &why)) {
        for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
            const QString candidate = backupPathFor(path, when, attempt);
            why = platform::Failure::None;
            if (platform::linkOrCopy(nativePath(path), nativePath(candidate), &why)) {
                *backup = candidate;
                return true;
            }
            if (why != platform::Failure::Exists)
                break;
        }
    }
    if (reason)
        *reason = QString::fromUtf8(platform::failureText(why));
    return false;
}

} // namespace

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

ReceivedSpectrum examineReceivedText(const QByteArray& content)
{
    ReceivedSpectrum received;
    if (!content.contains(EndLabel)) {
        received.problem = ReceivedSpectrum::Problem::NoEndLabel;
        return received;
    }
    // Decoded as the conversion will decode the saved file: what fails here would fail there.
    JcampFile file;
    if (file.decodeText(content.toStdString()) != JCAMP_OK) {
        received.problem = ReceivedSpectrum::Problem::NotJcamp;
        return received;
    }
    // Lines lost or cut in the middle leave a text that still ends properly: its values would be
    // filed shifted, padded with zeros.
    received.damage = file.damage();
    if (received.damage.kind != JcampDamage::Kind::None) {
        received.problem = ReceivedSpectrum::Problem::Altered;
        return received;
    }
    received.title = titleOf(file).value_or(QString());
    return received;
}

QString receptionProblemMessage(const ReceivedSpectrum& received)
{
    switch (received.problem) {
    case ReceivedSpectrum::Problem::NoEndLabel:
        return QString::fromUtf8(IncompleteReceptionMessage);
    case ReceivedSpectrum::Problem::NotJcamp:
        return QString::fromUtf8(NotJcampReceptionMessage);
    case ReceivedSpectrum::Problem::Altered: {
        const JcampDamage& d = received.damage;
        const QString what =
            d.kind == JcampDamage::Kind::PointCount
                ? QString::fromUtf8("%1 points reçus pour NPOINTS = %2")
                      .arg(qulonglong(d.points))
                      .arg(d.expected)
                : QString::fromUtf8("contrôle de la ligne %1 en échec").arg(qulonglong(d.line));
        return QString::fromUtf8("Échec de l'enregistrement : la transmission est altérée (") + what +
               QStringLiteral(")");
    }
    case ReceivedSpectrum::Problem::None:
        break;
    }
    return QString();
}

StoredSpectrum describeStoredSpectrum(const QString& path)
{
    StoredSpectrum stored;
    const QFileInfo info(path);
    stored.exists = info.isSymbolicLink() || info.exists();
    // Only a regular file is read (a pipe there would block), and only its beginning, which
    // holds the title record.
    if (!info.isFile())
        return stored;
    stored.modified = info.lastModified();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stored;
    constexpr qint64 HeadBytes = 64 * 1024;
    JcampFile reader;
    if (reader.loadText(file.read(HeadBytes).toStdString()) != JCAMP_OK || reader.buildRecords() != JCAMP_OK)
        return stored;
    const std::optional<QString> title = titleOf(reader);
    stored.hasTitle = title.has_value();
    stored.title = title.value_or(QString());
    return stored;
}

QString overwriteDetailsText(const QString& jdxPath, const QString& txtPath, const StoredSpectrum& stored,
                             const QString& receivedTitle)
{
    const QString received = QString::fromUtf8("spectre reçu ") + titlePhrase(receivedTitle);
    if (!stored.exists)
        return QString::fromUtf8("Le fichier %1 est absent : seul le spectre converti %2 existe. Il sera "
                                 "remplacé par la conversion du %3.")
            .arg(jdxPath, txtPath, received);
    QString old = QStringLiteral("Le spectre ") +
                  (stored.hasTitle ? titlePhrase(stored.title) : QStringLiteral("sans titre")) +
                  QStringLiteral(" (fichier ") + jdxPath;
    if (stored.modified.isValid())
        old += QString::fromUtf8(", modifié le ") +
               stored.modified.toString(QString::fromUtf8("dd/MM/yyyy 'à' HH:mm"));
    return old + QString::fromUtf8(") sera remplacé par le ") + received +
           QString::fromUtf8(".\nL'ancien fichier sera gardé dans ") + backupFolderFor(jdxPath) +
           QStringLiteral(".");
}

QString backupFolderFor(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    return (folder == QLatin1String(".") ? QString() : folder + QLatin1Char('/')) +
           QStringLiteral("anciens/");
}

QString backupPathFor(const QString& path, const QDateTime& when, int attempt)
{
    QString name = QFileInfo(path).completeBaseName() + QLatin1Char('-') +
                   when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (attempt > 1)
        name += QLatin1Char('-') + QString::number(attempt);
    return backupFolderFor(path) + name + QStringLiteral(".JDX");
}

SaveOutcome saveSpectrumFile(const QString& path, const QByteArray& content, const QDateTime& when)
{
    SaveOutcome outcome;
    QDir().mkpath(QFileInfo(path).path()); // a missing folder shows in the writer's reason
    bool keepFailed = false;
    const bool written = replaceDataFile(path, content, &outcome.reason, [&](QString* reason) {
        const QFileInfo old(path);
        if (!old.isSymbolicLink() && !old.exists())
            return true;
        keepFailed = !keepOldFile(path, when, &outcome.backupPath, reason);
        return !keepFailed;
    });
    if (written) {
        outcome.result = SaveOutcome::Result::Written;
        return outcome;
    }
    // The old file never left its place; a backup made just before a rename that failed stays too.
    outcome.result = keepFailed ? SaveOutcome::Result::KeepFailed : SaveOutcome::Result::WriteFailed;
    return outcome;
}

QString saveOutcomeMessage(const QString& path, const SaveOutcome& outcome)
{
    switch (outcome.result) {
    case SaveOutcome::Result::Written:
        return QString::fromUtf8(SavedMessage);
    case SaveOutcome::Result::KeepFailed:
        return QString::fromUtf8(
                   "Échec de l'enregistrement : impossible de mettre l'ancien fichier %1 de côté "
                   "dans %2 : %3")
            .arg(path, backupFolderFor(path), outcome.reason);
    case SaveOutcome::Result::WriteFailed:
        break;
    }
    return QString::fromUtf8("Échec de l'enregistrement : impossible d'écrire le fichier ") + path +
           QStringLiteral(" : ") + outcome.reason;
}
