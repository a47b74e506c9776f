// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "textfile.h"
#include "tools/ptylink/ptylink.h"
#include "velmontseam.h"

#include "acquisition/reception.h"
#include "shell/velmont.h"
#include "tools/jdxencode/jdxencode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <vector>

QString consoleText(VelMont& window)
{
    return seam(window).ui().textBrowser_2->toPlainText();
}

QString consoleTextInColour(VelMont& window, const QColor& colour)
{
    // Each paragraph drawn in the colour, with its line end; an empty paragraph counts by its own
    // format, except the empty one that follows the document's last line end.
    QString text;
    const QTextDocument* document = seam(window).ui().textBrowser_2->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString line;
        // A block's length counts its paragraph separator, so 1 means an empty paragraph. It has
        // no fragments, and the loop below leaves this first answer as it is.
        bool coloured = block.length() == 1 && block.charFormat().foreground().color() == colour;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the matching parts of a line are kept: a red "ab" followed by a blue "cd" gives
            // "cd" when blue is asked.
            if (fragment.charFormat().foreground().color() == colour) {
                line += fragment.text();
                coloured = true;
            }
        }
        if (coloured && !(block.length() == 1 && !block.next().isValid()))
            text += line + QLatin1Char('\n');
    }
    return text;
}

void pollOnce(VelMont& window)
{
    // The event is on the heap because postEvent takes ownership and Qt deletes it once delivered.
    QCoreApplication::postEvent(&window, new SerialPollEvent);
    // Limited to this window and this event type, so the poll is handled before the return while
    // other posted events stay queued.
    QCoreApplication::sendPostedEvents(&window, SerialPollEvent::PollType);
}

bool deliverInOneRead(VelMont& window, PtyLink& link, const QByteArray& bytes)
{
    QSerialPort* port = seam(window).serialPort().load();
    if (!port)
        return false;
    // Bytes already waiting are counted in: with 10 held and 50 sent, the wait ends at 60. The
    // match is exact, so a read by the window or extra bytes during the wait can make it time out
    // and return false.
    const qint64 before = port->bytesAvailable();
    if (!link.send(bytes) ||
        !QTest::qWaitFor([&] { return port->bytesAvailable() == before + bytes.size(); }))
        return false;
    pollOnce(window);
    return true;
}

void receiveText(VelMont& window, const QString& text)
{
    window.reception().restart();
    // Characters outside Latin-1 do not survive this conversion, so text must keep to that set.
    window.reception().take(text.toLatin1());
}

bool selectSaveItem(VelMont& window, const QString& name)
{
    // By default findText wants the whole name in the same case and gives -1 when there is none;
    // the current choice then stays.
    const int index = seam(window).ui().comboBox->findText(name);
    if (index < 0)
        return false;
    seam(window).ui().comboBox->setCurrentIndex(index);
    return true;
}
