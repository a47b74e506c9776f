// SPDX-License-Identifier: GPL-3.0-or-later
// The acquisition program exports the reader's entry point under its plain C name.
#include <QProcess>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

class ExportsTest : public QObject
{
    Q_OBJECT

  private slots:
#ifdef Q_OS_WIN
    // The program's export table names it: found in the executable mapped without running it.
    void asciiExportIsInTheExportTable()
    {
        const std::wstring path = QDir::toNativeSeparators(QStringLiteral(KORVAL_IR_PATH)).toStdWString();
        HMODULE program = ::LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        QVERIFY2(program, "the program cannot be mapped");
        const bool found = ::GetProcAddress(program, "AsciiExport") != nullptr;
        ::FreeLibrary(program);
        QVERIFY(found);
    }
#else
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
#endif
};

QTEST_MAIN(ExportsTest)
#include "tst_exports.moc"
