// SPDX-License-Identifier: GPL-3.0-or-later
// The acquisition's core without the window: received chunks and the end label, the reception's
// capacity, the point count of a received text, and the files of a save (names, contents, the
// question's texts, the backups of the old spectra).

#include "acquisition/reception.h"
#include "acquisition/receptionstatus.h"
#include "acquisition/savefile.h"
#include "demospectrum.h"
#include "textfile.h"
#include "workdir.h"

#include <QDateTime>
#include <QtTest>
#include <memory>

namespace
{

// Names in a folder, sorted so that they can be compared with a fixed list. Hidden and system
// entries are asked for too, so a leftover file that a plain listing would skip makes the
// comparison fail; "." and ".." are left out.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Most checks are a pair of slots: Qt Test runs X_data() to build a table, then calls X() once per
// row, with init() and cleanup() around each row. The paths are relative ("data/20.JDX"), so the
// file tests depend on the current directory that init() prepares. The reception tests touch no
// file: they feed byte chunks to a Reception of their own and read its state back.
class AcquisitionCoreTest : public QObject
{
    Q_OBJECT

  private:
    // Held by pointer so that its lifetime follows one test row rather than the whole test object.
    std::unique_ptr<WorkDir> work;

  private slots:
    void init()
    {
        // Assigning to the pointer builds the new folder before it destroys the old one. The two
        // never overlap because cleanup() has already emptied the pointer.
        work = std::make_unique<WorkDir>();
        QVERIFY(work->isValid());
        QDir().mkdir("data");
    }
    // Qt Test calls this after a failed row as well, so the next init() starts without a folder
    // from the row before.
    void cleanup() { work.reset(); }

    void textPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("solvent") << "0.JDX"
                                 << "data/0.TXT";
        QTest::newRow("empty cell") << "CUVE_VIDE.JDX"
                                    << "data/CUVE_VIDE.TXT";
        QTest::newRow("unknown") << "INCONNU.JDX"
                                 << "data/INCONNU.TXT";
        // Only the upper case suffix is replaced. With ".jdx" the text path comes out the same as
        // the spectrum path, data/a.jdx for both.
        QTest::newRow("lower case kept") << "a.jdx"
                                         << "data/a.jdx";
    }

    void textPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(textPathForName(name), path);
        QCOMPARE(spectrumPathForName(name), "data/" + name);
    }

    void questionText()
    {
        QCOMPARE(overwriteQuestionText("10.JDX"),
                 QString::fromUtf8("Il existe déjà un spectre portant le nom de 10.JDX. \n Etes-vous sûr de "
                                   "vouloir enregistrer par dessus ce spectre ?"));
    }

    void fileContent()
    {
        // Each CR goes, and one newline is added after the text even when it already ends with
        // one, hence the two at the end.
        QCOMPARE(spectrumFileContent("##TITLE=a\r\n1 2\r\n##END=\r\n"),
                 QByteArray("##TITLE=a\n1 2\n##END=\n\n"));
        // CRs without a newline are removed too, not turned into line ends: x and y join on one
        // line.
        QCOMPARE(spectrumFileContent("x\r\ry"), QByteArray("xy\n"));
        // U+00E9 is written as the single byte E9, not as the two bytes UTF-8 would give it.
        QCOMPARE(spectrumFileContent(QString::fromLatin1("\xe9")), QByteArray("\xe9\n"));
    }

    void backupName()
    {
        const QDateTime when(QDate(2026, 12, 21), QTime(14, 3, 12));
        // The first attempt has no number in its name; from the row below, attempt 3 adds "-3"
        // before the suffix.
        QCOMPARE(backupPathFor("data/20.JDX", when, 1),
                 QStringLiteral("data/anciens/20-20261221-140312.JDX"));
        QCOMPARE(backupPathFor("data/inconnu.JDX", when, 3),
                 QStringLiteral("data/anciens/inconnu-20261221-140312-3.JDX"));
    }

    // Saves within one second: each old version gets a name of its own, and a backup already
    // there is never written over.
    void backupsOfOneSecond()
    {
        // Both saves are given this same time, which forces the name collision without depending
        // on the clock.
        const QDateTime when(QDate(2026, 12, 21), QTime(14, 3, 12));
        QVERIFY(writeTextFile("data/20.JDX", "first\n"));
        QVERIFY(writeTextFile("data/anciens/20-20261221-140312.JDX", "earlier\n"));
        // The plain name is taken by "earlier", so "first" moves to the -2 name. The next save
        // finds both names taken and moves "second" to -3.
        const SaveOutcome second = saveSpectrumFile("data/20.JDX", "second\n", when);
        const SaveOutcome third = saveSpectrumFile("data/20.JDX", "third\n", when);
        QCOMPARE(int(second.result), int(SaveOutcome::Result::Written));
        QCOMPARE(int(third.result), int(SaveOutcome::Result::Written));
        QCOMPARE(second.backupPath, QStringLiteral("data/anciens/20-20261221-140312-2.JDX"));
        QCOMPARE(third.backupPath, QStringLiteral("data/anciens/20-20261221-140312-3.JDX"));
        QCOMPARE(textFile("data/20.JDX"), QByteArray("third\n"));
        QCOMPARE(textFile("data/anciens/20-20261221-140312.JDX"), QByteArray("earlier\n"));
        // The backup path a save returns holds what the file contained just before that save, not
        // what it wrote.
        QCOMPARE(textFile(second.backupPath), QByteArray("first\n"));
        QCOMPARE(textFile(third.backupPath), QByteArray("second\n"));
        // An exact list, hidden entries included: a save must leave no temporary file beside the
        // spectrum.
        QCOMPARE(entriesOf("data"), (QStringList{"20.JDX", "anciens"}));
        QCOMPARE(entriesOf("data/anciens").size(), 3);
    }

    // What the question says below its text: which spectrum is replaced by which.
    void questionDetails_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<QString>("oldTitle");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("newTitle");
        QTest::addColumn<QString>("details");
        const QDateTime date(QDate(2026, 12, 21), QTime(9, 5, 59));
        // The ending shared by the rows where the old file exists; the "missing" row has none, as
        // there is no old file to keep.
        const QString kept = QString::fromUtf8(".\nL'ancien fichier sera gardé dans data/anciens/.");
        QTest::newRow("titled") << true << true << "Solution 10 %" << date << "Solution 10 % bis"
                                << QString::fromUtf8(
                                       "Le spectre « Solution 10 % » (fichier data/10.JDX, modifié le "
                                       "21/12/2026 à 09:05) sera remplacé par le spectre reçu "
                                       "« Solution 10 % bis »") +
                                       kept;
        // A received title of "%1" must appear as it is. If the text were built by chained arg()
        // calls, a title inserted early would be taken for a placeholder and replaced by the next
        // value.
        QTest::newRow("no title record")
            << true << false << QString() << date << "%1"
            << QString::fromUtf8("Le spectre sans titre (fichier data/10.JDX, modifié "
                                 "le 21/12/2026 à 09:05) sera remplacé par le "
                                 "spectre reçu « %1 »") +
                   kept;
        // A title record that is present but empty reads like an absent one, and an empty new
        // title gives "sans titre" without quotation marks.
        QTest::newRow("empty titles")
            << true << true << QString() << date << QString()
            << QString::fromUtf8("Le spectre sans titre (fichier data/10.JDX, modifié le "
                                 "21/12/2026 à 09:05) sera remplacé par le spectre reçu "
                                 "sans titre") +
                   kept;
        // The entry exists but has no valid date, so the "modifié le" part is left out rather than
        // shown empty.
        QTest::newRow("dangling link")
            << true << false << QString() << QDateTime() << "x"
            << QString::fromUtf8("Le spectre sans titre (fichier data/10.JDX) sera "
                                 "remplacé par le spectre reçu « x »") +
                   kept;
        // Of the 100 characters the first 80 are kept and an ellipsis marks the cut.
        QTest::newRow("long title") << true << true << QString(100, 'a') << date << "x"
                                    << QString::fromUtf8("Le spectre « ") + QString(80, 'a') +
                                           QString::fromUtf8(
                                               "… » (fichier data/10.JDX, modifié le 21/12/2026 à "
                                               "09:05) sera remplacé par le spectre reçu « x »") +
                                           kept;
        // With exists false the sentence is a different one: it names the converted file and uses
        // neither the old title nor the date.
        QTest::newRow("missing") << false << false << QString() << QDateTime() << "x"
                                 << QString::fromUtf8(
                                        "Le fichier data/10.JDX est absent : seul le spectre converti "
                                        "data/10.TXT existe. Il sera remplacé par la conversion du "
                                        "spectre reçu « x ».");
    }

    void questionDetails()
    {
        QFETCH(bool, exists);
        QFETCH(bool, hasTitle);
        QFETCH(QString, oldTitle);
        QFETCH(QDateTime, modified);
        QFETCH(QString, newTitle);
        QFETCH(QString, details);
        // Filled by hand rather than read from disk, so that states such as an invalid date need
        // no real file.
        StoredSpectrum stored;
        stored.exists = exists;
        stored.hasTitle = hasTitle;
        stored.title = oldTitle;
        stored.modified = modified;
        QCOMPARE(overwriteDetailsText("data/10.JDX", "data/10.TXT", stored, newTitle), details);
    }

    // Bytes of one read become text one character per byte; NUL bytes are dropped, not the bytes
    // after them.
    void decodeChunk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("##TITLE=x\r\n") << QStringLiteral("##TITLE=x\r\n");
        // The size is given because a QByteArray built from a plain literal would stop at the
        // first NUL. The same holds for the two rows below.
        QTest::newRow("nul inside") << QByteArray("AB\0CD", 5) << QStringLiteral("ABCD");
        QTest::newRow("nul first and last") << QByteArray("\0AB\0", 4) << QStringLiteral("AB");
        QTest::newRow("only nul") << QByteArray("\0\0", 2) << QString();
        QTest::newRow("one char per byte") << QByteArray("\xe9\xff") << QString::fromUtf8("éÿ");
    }

    void decodeChunk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        Reception reception;
        // The reception is not armed here: bytes are stored whether or not it is waiting.
        reception.take(bytes);
        QCOMPARE(reception.receptionBuffer(), text);
        // The count is of raw bytes, NULs included: "AB\0CD" counts 5 while the text holds 4
        // characters.
        QCOMPARE(reception.receivedByteCount(), std::int64_t(bytes.size()));
    }

    // Chunks fed one after the other; the read at which the end label is found, -1 for none.
    void endLabelAcrossChunks_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<int>("foundAt");
        QTest::newRow("one chunk") << QStringList{"##TITLE=a\n##END=\n"} << 0;
        QTest::newRow("last chunk") << QStringList{"##TITLE=a\n", "1 2 3\n##END=\n"} << 1;
        // The label must be searched across the join of two reads, as neither chunk contains it
        // whole.
        QTest::newRow("split after ##") << QStringList{"##TITLE=a\n##", "END=\n"} << 1;
        QTest::newRow("split before =") << QStringList{"x##END", "=\n"} << 1;
        QTest::newRow("split in three") << QStringList{"x##E", "N", "D=\n"} << 2;
        // Without its "=" the text is not the end label; the row below shows that case matters as
        // well.
        QTest::newRow("no label") << QStringList{"##TITLE=a\n", "##END\n"} << -1;
        QTest::newRow("lower case") << QStringList{"##end=\n"} << -1;
        QTest::newRow("not found again") << QStringList{"##END=", "\n", "more\n"} << 0;
        QTest::newRow("second label later") << QStringList{"##END=\n", "##END=\n"} << 0;
    }

    // An armed reception waits until the end label, then shows it has come in its status text.
    void endLabelAcrossChunks()
    {
        QFETCH(QStringList, chunks);
        QFETCH(int, foundAt);
        Reception reception;
        reception.arm();
        int first = -1;
        for (int i = 0; i < chunks.size(); ++i) {
            // Keeps the index of the first read that reports the end; the state checks below then
            // hold for every later chunk.
            if (reception.take(chunks[i].toLatin1()) == ReceptionStep::EndFound && first < 0)
                first = i;
            QCOMPARE(reception.waitingForData(), first < 0);
            QCOMPARE(reception.ended(), first >= 0);
        }
        QCOMPARE(first, foundAt);
        // Text that comes after the label is still stored.
        QCOMPARE(reception.receptionBuffer(), chunks.join(QString()));
        // Characters can stand for bytes here because the chunks are plain ASCII without NULs.
        // Bytes after the label count too: two chunks of "##END=\n" give 14.
        const QString bytes = QString::number(chunks.join(QString()).size());
        QCOMPARE(reception.statusText(),
                 first < 0 ? QString::fromUtf8("Réception en cours : %1 octets reçus").arg(bytes)
                           : QString::fromUtf8("Spectre reçu : %1 octets, NPOINTS absent").arg(bytes));
    }

    // Chunks fed within a small capacity: what each one did ('c' continue, 'e' end label found,
    // 'o' overflow) and what the buffer holds at the end.
    void appendWithinCapacity_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("buffer");
        QTest::newRow("fits") << 10 << QStringList{"abc", "def"} << "cc"
                              << "abcdef";
        // Filling the buffer to its last character is no overflow; only a character that finds no
        // room is.
        QTest::newRow("exactly full") << 10 << QStringList{"01234", "56789"} << "cc"
                                      << "0123456789";
        QTest::newRow("one more") << 10 << QStringList{"0123456789", "x"} << "co"
                                  << "0123456789";
        // Eight characters are held, so "89" still fits and "ab" is dropped: the part that fits is
        // kept, not the whole chunk refused.
        QTest::newRow("chunk across the edge") << 10 << QStringList{"01234567", "89ab"} << "co"
                                               << "0123456789";
        // The label would end at character 10. With room for 9 its "=" is dropped, so the end is
        // not seen and the read is an overflow.
        QTest::newRow("label cut by the edge") << 9 << QStringList{"0123##END="} << "o"
                                               << "0123##END";
        // "D=" completes the label at exactly 10 characters. "xyz" is dropped, yet the step is the
        // end found, which takes precedence over the overflow in the same read.
        QTest::newRow("label ends at the edge") << 10 << QStringList{"0123##EN", "D=xyz"} << "ce"
                                                << "0123##END=";
        // Once the label has come, lost characters are no longer an overflow: "ef" and then "g"
        // are dropped and both reads say continue.
        QTest::newRow("full after the label") << 10 << QStringList{"ab##END=", "cdef", "g"} << "ecc"
                                              << "ab##END=cd";
    }

    // An overflow stops the waiting; the bytes dropped are counted all the same.
    void appendWithinCapacity()
    {
        QFETCH(int, capacity);
        QFETCH(QStringList, chunks);
        QFETCH(QString, steps);
        QFETCH(QString, buffer);
        Reception reception(capacity);
        QCOMPARE(reception.capacity(), capacity);
        reception.arm();
        QString seen;
        // Feeding goes on after an end or an overflow, so the steps string has one letter per
        // chunk.
        for (const QString& chunk : chunks) {
            switch (reception.take(chunk.toLatin1())) {
            case ReceptionStep::Continue:
                seen += 'c';
                break;
            case ReceptionStep::EndFound:
                seen += 'e';
                break;
            case ReceptionStep::Overflow:
                seen += 'o';
                break;
            }
        }
        QCOMPARE(seen, steps);
        QCOMPARE(reception.receptionBuffer(), buffer);
        QCOMPARE(reception.waitingForData(), !steps.contains('e') && !steps.contains('o'));
        // In the row "chunk across the edge" this is 12, although the buffer holds 10.
        QCOMPARE(reception.receivedByteCount(), std::int64_t(chunks.join(QString()).size()));
    }

    // The start button's restart forgets everything of the reception before, the capacity aside;
    // a released port stops the waiting and keeps what came.
    void restartAndDisarm()
    {
        // Small enough to fill below, yet large enough for the 40 and 8 bytes fed before the
        // restart.
        Reception reception(64);
        reception.arm();
        QCOMPARE(reception.take(QByteArray(demoJcamp("r", 0).left(40))), ReceptionStep::Continue);
        reception.disarm();
        QVERIFY(!reception.waitingForData());
        QCOMPARE(reception.receptionBuffer().size(), 40);
        // Disarming does not close the buffer: these 8 bytes are added to the 40 and the label is
        // still recognised.
        QCOMPARE(reception.take("x##END=\n"), ReceptionStep::EndFound);
        reception.restart();
        // A restart does not arm the reception; that takes a call to arm().
        QVERIFY(!reception.waitingForData());
        QVERIFY(!reception.ended());
        QVERIFY(reception.receptionBuffer().isEmpty());
        QCOMPARE(reception.receivedByteCount(), std::int64_t(0));
        QCOMPARE(reception.capacity(), 64);
        QCOMPARE(reception.statusText(), QString::fromUtf8("Réception en cours : 0 octets reçus"));
        // The whole capacity is there again.
        QCOMPARE(reception.take(QByteArray(64, 'a')), ReceptionStep::Continue);
        // The 65th byte. Had the restart kept any of the 48 earlier ones, the read before this
        // would have overflowed already.
        QCOMPARE(reception.take("a"), ReceptionStep::Overflow);
    }

    // The message says the capacity it stopped at.
    void overflowMessage_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("message");
        QTest::newRow("the program's")
            << ReceptionCapacity
            << QString::fromUtf8("Réception interrompue : plus de 16 Mio reçus sans ##END=");
        QTest::newRow("one MiB") << 1024 * 1024
                                 << QString::fromUtf8(
                                        "Réception interrompue : plus de 1 Mio reçus sans ##END=");
        // A capacity that is no whole number of MiB is given in bytes, rather than rounded to 0
        // Mio.
        QTest::newRow("not whole MiB")
            << 1000 << QString::fromUtf8("Réception interrompue : plus de 1000 octets reçus sans ##END=");
    }
    void overflowMessage()
    {
        QFETCH(int, capacity);
        QFETCH(QString, message);
        QCOMPARE(Reception(capacity).overflowMessage(), message);
    }

    void pointCount_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("points"); // -1: none
        QTest::newRow("instrument text") << demoJcamp("10 %", 1000, "\r\n") << PointCount;
        QTest::newRow("no NPOINTS record")
            << QByteArray("##TITLE=t\n##DATATYPE=INFRARED SPECTRUM\n##XYDATA=(X++(Y..Y))\n4400 1\n##END=\n")
            << -1;
        // Case, the underscore and the space before the value make no difference to the record
        // found.
        QTest::newRow("label as the reader normalises it")
            << QByteArray("##TITLE=t\n##DATA TYPE=INFRARED SPECTRUM\n##n_points= 12\n##END=\n") << 12;
        QTest::newRow("later record wins")
            << QByteArray("##TITLE=t\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=5\n##NPOINTS=7\n##END=\n") << 7;
        // A record whose value is no number gives 0, which is distinct from having no record at
        // all (-1).
        QTest::newRow("unreadable value, as the conversion reads it")
            << QByteArray("##TITLE=t\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=abc\n##END=\n") << 0;
        QTest::newRow("only in a block that is no spectrum")
            << QByteArray("##TITLE=t\n##DATATYPE=LINK\n##NPOINTS=9\n##END=\n") << -1;
        // The outer block's 1 is passed over because that block is a LINK, and 20 is taken from
        // the first spectrum. The later record wins only within one block, so 30 does not replace
        // it.
        QTest::newRow("first data block's")
            << QByteArray("##TITLE=l\n##DATATYPE=LINK\n##NPOINTS=1\n"
                          "##TITLE=a\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=20\n##END=\n"
                          "##TITLE=b\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=30\n##END=\n##END=\n")
            << 20;
        // The stray bytes stand on the same line as the title label, and no count is found even
        // though a readable NPOINTS record follows.
        QTest::newRow("noise before the title")
            << QByteArray("\x7f\x03##TITLE=t\n##DATATYPE=INFRARED SPECTRUM\n##NPOINTS=5\n##END=\n") << -1;
    }

    void pointCount()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, points);
        // Latin-1 gives one character per byte, the same decoding the reception applies to what it
        // receives.
        const std::optional<std::uint32_t> found = receivedPointCount(QString::fromLatin1(text));
        QCOMPARE(found ? int(*found) : -1, points);
    }
};

// Runs without a GUI application, so these tests need no display. The .moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AcquisitionCoreTest)
#include "tst_acquisitioncore.moc"
