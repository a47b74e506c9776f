// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "demospectrum.h"
#include "textfile.h"
#include "unprivileged.h"
#include "workdir.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

class VelMont;

// Console contents.
QString consoleText(VelMont& window);
// The lines of the console drawn in the given colour, each with its line end.
QString consoleTextInColour(VelMont& window, const QColor& colour);
inline const QColor Blue(0, 0, 255, 255);
inline const QColor Green(0, 255, 0, 255);
inline const QColor Red(255, 0, 0, 255);

// Posts one poll event to the window and has it handled, as the poll thread's post would be.
void pollOnce(VelMont& window);

class PtyLink;
// Sends bytes down the line and, once the port holds them all, has the window take them in one
// read step. False when the port is not open or the bytes do not arrive.
bool deliverInOneRead(VelMont& window, PtyLink& link, const QByteArray& bytes);

// Has the window's reception hold text as one read step after a press of the start button would,
// without a line: bytes of Latin-1 text, in full.
void receiveText(VelMont& window, const QString& text);

// Chooses a file name in the save combo box; false when the box has no such item.
bool selectSaveItem(VelMont& window, const QString& name);
