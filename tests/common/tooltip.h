// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

// The tooltip that shows when the pointer rests at pos in widget (the event goes up to the
// parents that have one, as the pointer's would), or an empty text when none shows.
inline QString toolTipShownAt(QWidget* widget, QPoint pos)
{
    // A hidden tooltip fades out for a while: a new one must not be mistaken for it.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        return QStringLiteral("(the previous tooltip stays up)");
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
