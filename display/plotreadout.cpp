// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plotreadout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qwt_plot.h>
#include <qwt_scale_map.h>

namespace
{

// Turns pointer movement over a plot canvas into text and supplies the label that shows it.
// followPointer hangs a filter object on the canvas; for a mouse move it converts the position to
// an abscissa, asks textAt for the text and hands that to show. When the pointer leaves or the
// canvas is hidden, show gets an empty text, on which ReadoutLabel::showText hides the label.
class PointerFollower : public QObject
{
  public:
    PointerFollower(QwtPlot* plot, std::function<QString(double)> textAt,
                    std::function<void(const QString&)> show)
        : QObject(plot->canvas()), plot(plot), textAt(std::move(textAt)), show(std::move(show))
    {
        // Without tracking, Qt sends move events only while a button is held.
        plot->canvas()->setMouseTracking(true);
        plot->canvas()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // The map, not the plot's invTransform, which takes whole pixels: a pointer between two
            // pixels (at a fractional scale) reads where it is.
            const double x = plot->canvasMap(QwtPlot::xBottom)
                                 .invTransform(static_cast<QMouseEvent*>(event)->localPos().x());
            show(textAt(x));
            break;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            show(QString());
            break;
        default:
            break;
        }
        // The base class returns false, so the canvas still handles the event itself.
        return QObject::eventFilter(watched, event);
    }

  private:
    QwtPlot* plot;
    std::function<QString(double)> textAt;
    std::function<void(const QString&)> show;
};

} // namespace

void followPointer(QwtPlot* plot, std::function<QString(double abscissa)> textAt,
                   std::function<void(const QString&)> show)
{
    // The canvas owns the follower and deletes it, so whatever the two functions capture must stay
    // valid until then. A second call adds a second follower.
    new PointerFollower(plot, std::move(textAt), std::move(show));
}

ReadoutLabel::ReadoutLabel(QWidget* parent) : QLabel(parent)
{
    hide();
}

void ReadoutLabel::showText(const QString& text)
{
    setText(text);
    setVisible(!text.isEmpty());
}

QSize ReadoutLabel::minimumSizeHint() const
{
    // A zero minimum width lets a layout squeeze the label below its text's width; paintEvent then
    // elides what no longer fits.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ReadoutLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}
