// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/console.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

void appendConsoleLine(QTextEdit* console, const QString& text, const QColor& colour)
{
    QTextCursor cursor = console->textCursor();
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    console->setTextCursor(cursor);
    console->setTextColor(colour);

    // Round trip through Latin-1: what Latin-1 cannot hold becomes "?", and a NUL ends the text.
    QByteArray bytes = text.toLatin1();
    bytes.append('\n');
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Inserted through the panel's own cursor, which carries the colour set above.
    console->insertPlainText(QString::fromLatin1(bytes));

    QScrollBar* bar = console->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void appendRedLine(QTextEdit* console, const QString& text)
{
    appendConsoleLine(console, text, QColor(255, 0, 0, 255));
}
