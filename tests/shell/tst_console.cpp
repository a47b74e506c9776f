// SPDX-License-Identifier: GPL-3.0-or-later
// The message console's coloured lines.
#include "manualtext.h"
#include "shell/velmont.h"
#include "velmontseam.h"
#include "workdir.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

namespace
{

// The colours of the text of a block, one per fragment.
QList<QColor> blockColours(const QTextBlock& block)
{
    QList<QColor> colours;
    // Neighbouring text of the same format forms one fragment, so a line of one colour gives a
    // single entry and an empty block gives an empty list.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        colours << it.fragment().charFormat().foreground().color();
    return colours;
}

// Counts back from the last block, which is 0. Going past the first gives an invalid block, whose
// text is empty.
QTextBlock blockAt(QTextBrowser* console, int fromEnd)
{
    QTextBlock block = console->document()->lastBlock();
    for (int i = 0; i < fromEnd; ++i)
        block = block.previous();
    return block;
}

} // namespace

// Each test starts from a new window whose console holds the manual, then appends lines and reads
// the document back by blocks counted from the end. An append inserts its text followed by a line
// feed, so the last block is normally empty and the newest line is the one before it.
class ConsoleTest : public QObject
{
    Q_OBJECT

  private slots:
    void init()
    {
        // The folder comes first because the window works on stored files as soon as it is built.
        work = std::make_unique<WorkDir>();
        window = std::make_unique<VelMont>();
        // Borrowed from the window, so it is valid only until cleanup() destroys that window.
        console = seam(*window).ui().textBrowser_2;
    }
    void cleanup()
    {
        // The window goes before the folder it was built in, the reverse of init().
        window.reset();
        work.reset();
    }

    void colours_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("blue") << 0 << QColor(0, 0, 255, 255);
        QTest::newRow("green") << 1 << QColor(0, 255, 0, 255);
        QTest::newRow("red") << 2 << QColor(255, 0, 0, 255);
    }
    void colours()
    {
        QFETCH(int, method);
        QFETCH(QColor, colour);
        // The table holds a plain number, turned here into the append function to call: 0 for
        // blue, 1 for green, anything else for red.
        void (VelMont::*append)(const QString&) = method == 0   ? &VelMont::appendBlue
                                                  : method == 1 ? &VelMont::appendGreen
                                                                : &VelMont::appendRed;
        (window.get()->*append)(QString());
        (window.get()->*append)(QStringLiteral("En attente de la transmission des donnees"));
        // The line, then the empty block its line feed opened.
        QCOMPARE(blockAt(console, 0).text(), QString());
        QCOMPARE(blockAt(console, 1).text(), QStringLiteral("En attente de la transmission des donnees"));
        // A list of exactly one colour also shows that no text of another colour slipped into the
        // line.
        QCOMPARE(blockColours(blockAt(console, 1)), QList<QColor>{colour});
        // The colour stays the console's current one until the next append.
        QCOMPARE(console->textColor(), colour);
    }

    void coloursStayPerLine()
    {
        // Closes the manual's last paragraph, so that "vert" has a block to itself.
        window->appendRed(QString());
        window->appendGreen(QStringLiteral("vert"));
        window->appendBlue(QStringLiteral("bleu"));
        window->appendRed(QStringLiteral("rouge"));
        // After the three lines the blocks from the end are the empty one at 0, "rouge" at 1,
        // "bleu" at 2 and "vert" at 3.
        QCOMPARE(blockColours(blockAt(console, 3)), QList<QColor>{QColor(0, 255, 0)});
        QCOMPARE(blockColours(blockAt(console, 2)), QList<QColor>{QColor(0, 0, 255)});
        QCOMPARE(blockColours(blockAt(console, 1)), QList<QColor>{QColor(255, 0, 0)});
    }

    // The manual does not end with a line break: a first text continues its last paragraph, while
    // an empty text first closes it.
    void firstAppendContinuesTheManual()
    {
        const QString last = manualParagraphs().last();
        const int blocks = console->document()->blockCount();
        window->appendRed(QStringLiteral("suite"));
        // Only the line feed after "suite" adds a block, since the word itself joined an existing
        // one.
        QCOMPARE(console->document()->blockCount(), blocks + 1);
        QCOMPARE(blockAt(console, 1).text(), last + QStringLiteral("suite"));
        QCOMPARE(blockAt(console, 0).text(), QString());
    }
    void emptyAppendEndsTheManual()
    {
        const QString last = manualParagraphs().last();
        const int blocks = console->document()->blockCount();
        window->appendRed(QString());
        window->appendRed(QStringLiteral("Erreur enregistrement de 0.TXT"));
        // One block for each append: the empty text still brings its line feed, and the message
        // brings the second.
        QCOMPARE(console->document()->blockCount(), blocks + 2);
        QCOMPARE(blockAt(console, 2).text(), last);
        QCOMPARE(blockAt(console, 1).text(), QStringLiteral("Erreur enregistrement de 0.TXT"));
        QCOMPARE(blockAt(console, 0).text(), QString());
        // toPlainText() puts a line feed between blocks, so the final one here stands for the
        // empty last block.
        QVERIFY(console->toPlainText().endsWith(last + "\nErreur enregistrement de 0.TXT\n"));
    }

    void latin1_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accents") << QStringLiteral("Enregistrement annulé à l'écran")
                                 << QStringLiteral("Enregistrement annulé à l'écran");
        // The euro sign and the Greek capital omega are not in Latin-1, so each becomes a question
        // mark; the accented letters above are in it and come through unchanged.
        QTest::newRow("euro") << QStringLiteral("5 €") << QStringLiteral("5 ?");
        QTest::newRow("greek") << QStringLiteral("Ωmega") << QStringLiteral("?mega");
    }
    void latin1()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        window->appendRed(QString());
        window->appendBlue(text);
        QCOMPARE(blockAt(console, 1).text(), shown);
    }

    // A NUL ends the text, and with it the line feed that followed.
    void nulEndsTheText()
    {
        window->appendRed(QString());
        window->appendRed(QStringLiteral("avant") + QChar(0) + QStringLiteral("apres"));
        // Without its line feed the append opens no new block, so the text is in block 0 and not
        // in block 1 as in the other tests.
        QCOMPARE(blockAt(console, 0).text(), QStringLiteral("avant"));
    }

    void insertsAtTheEndWhateverTheSelection()
    {
        QTextCursor cursor(console->document());
        // Selects positions 5 to 20, inside the manual: text inserted at the console's own cursor
        // would replace these characters.
        cursor.setPosition(5);
        cursor.setPosition(20, QTextCursor::KeepAnchor);
        console->setTextCursor(cursor);
        const QString before = console->toPlainText();
        window->appendGreen(QStringLiteral("fin"));
        QCOMPARE(console->toPlainText(), before + QStringLiteral("fin\n"));
        QVERIFY(!console->textCursor().hasSelection());
        // characterCount() includes the closing paragraph separator, so the last cursor position
        // is one less.
        QCOMPARE(console->textCursor().position(), console->document()->characterCount() - 1);
    }

    void scrollsToTheEnd()
    {
        window->show();
        // The scroll range depends on the laid-out size of the console, so the window must really
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 200; ++i)
            window->appendBlue(QStringLiteral("ligne %1").arg(i));
        QScrollBar* bar = console->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Back to the top, so that only the next append can bring the view to the end.
        bar->setValue(0);
        window->appendRed(QStringLiteral("derniere"));
        QCOMPARE(bar->value(), bar->maximum());
        // Rules out a pass where both value and maximum are 0 because there is nothing to scroll.
        QVERIFY(bar->value() > 0);
    }

  private:
    std::unique_ptr<WorkDir> work;
    // Declared after work, so it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<VelMont> window;
    QTextBrowser* console = nullptr;
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(ConsoleTest)
#include "tst_console.moc"
