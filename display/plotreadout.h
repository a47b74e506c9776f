// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <functional>

class QwtPlot;

// Follows the pointer over the plot's canvas: every move of the pointer there, buttons held or not,
// passes textAt's text for the plot abscissa under the pointer (bottom axis) to show; leaving the
// canvas, or the plot's window being hidden, passes an empty text.
void followPointer(QwtPlot* plot, std::function<QString(double abscissa)> textAt,
                   std::function<void(const QString&)> show);

// A label for a line of read-out in a status bar: as wide as its text where there is room, its end
// elided where there is not (the status bar's message keeps the room left); hidden while empty.
class ReadoutLabel : public QLabel
{
  public:
    explicit ReadoutLabel(QWidget* parent = nullptr);

    // Shows the text, or hides the label for an empty one.
    void showText(const QString& text);

    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
