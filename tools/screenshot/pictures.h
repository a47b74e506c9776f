// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QwtPlot;

// The pictures of the README and of the practical's guide, by their path under the source tree.
// screenshot takes the acquisition program's, screenshot-calibration the calibration program's;
// each checks at the end that it wrote all of its own, so that "screenshot --list" tells the truth.
namespace pictures
{

// The pictures show the programs as a French lab PC does, decimal commas included: they are taken
// under this system locale (scripts/screenshot sets LC_ALL), and each PNG file records the locale
// it was taken under in a text chunk of this key.
inline const char* const Locale = "fr_FR";
inline const char* const LocaleKey = "Locale";
// True when the system locale is the pictures' one; otherwise says so on stderr, naming program.
bool inPictureLocale(const char* program);

QStringList acquisitionPictures();
QStringList calibrationPictures();
// Both lists, the acquisition program's first: every picture one run of screenshot writes.
QStringList allPictures();

// Writes the pictures of one program under a root folder, and keeps count of them.
class PictureWriter
{
  public:
    PictureWriter(const QString& root, const QStringList& expected);

    // Grabs the widget as it is drawn on screen and writes it as a PNG file at path (one of the
    // expected ones) under the root, through the checked writer, with the system locale's name
    // under LocaleKey. Says on stderr what failed.
    bool grab(const QString& path, QWidget* widget);
    // True once every expected picture is written; otherwise names the missing ones on stderr.
    bool complete() const;

  private:
    QString root;
    QStringList expected;
    QSet<QString> written;
};

// Moves the pointer over the plot's canvas to the point of plot coordinates (x, y), as a hand on
// the mouse would: the picker's coordinates and the values read under the pointer follow it.
void pointAt(QwtPlot* plot, double x, double y);
// Moves the pointer away from every window, to the bottom right corner of the screen.
void pointAway();

// Processes events until condition holds or timeoutMs has passed; false on timeout.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
// Processes events for ms milliseconds: layouts, resizes and replots settle before a grab.
void settle(int ms);

} // namespace pictures
