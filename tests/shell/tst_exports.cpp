// The acquisition program exports the reader's entry point under its plain C name.
#include <QProcess>
#include <QtTest>

class ExportsTest : public QObject
{
    Q_OBJECT

  private slots:
    void asciiExportIsInTheDynamicSymbolTable()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(KORVAL_IR_PATH)});
        QVERIFY2(nm.waitForFinished(30000), "nm did not finish");
        QCOMPARE(nm.exitCode(), 0);
        bool found = false;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // "<address> T AsciiExport": a defined function, not a mangled C++ name.
            if (fields.size() == 3 && fields[2] == "AsciiExport") {
                QCOMPARE(fields[1], QByteArray("T"));
                found = true;
            }
        }
        QVERIFY(found);
    }
};

QTEST_MAIN(ExportsTest)
#include "tst_exports.moc"
