// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QwtPlot;

// The plot as a picture, shared by both plot windows: Ctrl+S saves it as a file, Ctrl+C copies
// it to the clipboard. Every picture has the print look (no backgrounds).

// The formats a picture file can have.
enum class PictureFormat { None, Png, Svg, Pdf };

// The format a file name asks for by its suffix, in any letter case; None for any other suffix.
PictureFormat pictureFormatOf(const QString& fileName);
// The file dialog's name filters, PNG first, and the format and suffix of each.
QStringList pictureNameFilters();
PictureFormat pictureFormatOfFilter(const QString& nameFilter);
QString pictureSuffix(PictureFormat format);

// The name of a file of the plot with this title, without its suffix: the title on one line with
// the characters Windows forbids in file names replaced by "_", "graphique" for a blank title.
QString plotFileStem(const QString& plotTitle);
// The picture's file name proposed for a plot with this title: its stem, then ".png".
QString pictureFileName(const QString& plotTitle);

// The plot on a white image with twice its pixels each way: its look on screen at twice the
// screen's resolution.
QImage renderPlotImage(QwtPlot* plot);
// The contents of a picture file of the plot: the image above as PNG, or a document of the
// plot's size at screen resolution as SVG or PDF. Empty when the plot could not be drawn.
QByteArray renderPlotPicture(QwtPlot* plot, PictureFormat format);
// Writes the picture in the format of the file's suffix through a temporary file that replaces
// path only once complete and flushed. On failure, returns false and says in French in error
// what failed and why; path is then left as it was.
bool savePlotPicture(QwtPlot* plot, const QString& path, QString* error);

// Ctrl+S: asks for a file name in the working folder (proposed from the plot's title) and saves
// the picture there; a failure is reported in a message box over the plot.
void savePlotPictureWithDialog(QwtPlot* plot);
// Ctrl+C: puts the image of renderPlotImage on the clipboard.
void copyPlotToClipboard(QwtPlot* plot);
// Binds Ctrl+S and Ctrl+C in the plot's window to the two operations above, and names them in a
// tooltip of the plot's title, legend and scales (not of the canvas, where the pointer reads values).
void addPlotPictureShortcuts(QwtPlot* plot);

// The tooltip of both plots.
extern const char* const PlotShortcutsToolTip;
