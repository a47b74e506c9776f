#pragma once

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

// Chooses a file name in the save combo box; false when the box has no such item.
bool selectSaveItem(VelMont& window, const QString& name);

// A JCAMP-DX infrared spectrum of 1976 points from 4400 to 450 cm-1 in the compressed DIFDUP
// form the instrument sends, ordinate i being demoOrdinate(base, i), ending with "##END=" and
// a line end.
QByteArray demoJcamp(const QString& title, int base, const char* lineEnd = "\n");

// The integer value behind ordinate i: irregular, so that the text is about as long as an
// instrument's and the differences vary.
inline long demoValue(int base, int i)
{
    return base + (13L * i * i + 7L * i) % 997;
}
// The ordinate that demoJcamp writes for point i.
inline double demoOrdinate(int base, int i)
{
    return demoValue(base, i) / 1000.0;
}
