// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a main window and the window shown beside it opened, read from the widgets once both are
// on screen.

#include "shell/screenfit.h"
#include "shell/windowfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>

inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong: each frame must lie inside the screen's available area (a window whose minimum
// width is wider than the area at least starts at its left edge), the main window must have its
// wanted size where the area has room for it, the companion its wanted height where it has room,
// and, when the area is wide enough for both side by side (the companion at half its wanted width
// at least), the companion must stand beside the main window, not over it, at its wanted width
// where that fits. An empty list when all is well.
inline QStringList placementFaults(QWidget* main, QWidget* companion, QSize mainWanted, QSize companionWanted)
{
    QStringList faults;
    const QRect area = availableArea(main);
    const QRect mainFrame = main->frameGeometry();
    const QRect companionFrame = companion->frameGeometry();
    for (QWidget* w : {main, companion}) {
        const QString name = w == main ? QStringLiteral("main window") : QStringLiteral("companion");
        const QRect frame = w->frameGeometry();
        const int frameWidth = frame.width() - w->width();
        const bool fitsAcross = w->minimumSizeHint().width() + frameWidth <= area.width();
        const bool inside = fitsAcross ? area.contains(frame)
                                       : frame.left() == area.left() && frame.top() >= area.top() &&
                                             frame.bottom() <= area.bottom();
        if (!inside)
            faults << QStringLiteral("%1 at %2, outside %3").arg(name, rectText(frame), rectText(area));
    }
    const QSize mainRoom = area.size() - (mainFrame.size() - main->size());
    if (mainWanted.width() <= mainRoom.width() && mainWanted.height() <= mainRoom.height() &&
        main->size() != mainWanted)
        faults << QStringLiteral("main window %1, not %2 though there is room")
                      .arg(rectText(main->geometry()), rectText(QRect(QPoint(), mainWanted)));
    const QSize companionFrameSize = companionFrame.size() - companion->size();
    if (companionWanted.height() + companionFrameSize.height() <= area.height() &&
        companion->height() != companionWanted.height())
        faults << QStringLiteral("companion %1 high, not %2")
                      .arg(companion->height())
                      .arg(companionWanted.height());
    const int besideWidth = std::max(companion->minimumSizeHint().width(), companionWanted.width() / 2) +
                            companionFrameSize.width();
    if (mainFrame.width() + windowfit::Gap + besideWidth <= area.width()) {
        if (companionFrame.intersects(mainFrame))
            faults << QStringLiteral("companion at %1 over the main window at %2")
                          .arg(rectText(companionFrame), rectText(mainFrame));
        if (mainFrame.width() + windowfit::Gap + companionWanted.width() + companionFrameSize.width() <=
                area.width() &&
            companion->width() != companionWanted.width())
            faults << QStringLiteral("companion %1 wide, not %2")
                          .arg(companion->width())
                          .arg(companionWanted.width());
    }
    return faults;
}

// The buttons of the window's current page whose caption does not fit them: narrower than the
// caption's text, or lower than a line of it.
inline QStringList cutButtons(QWidget* window)
{
    QStringList cut;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const QFontMetrics metrics(button->font());
        if (button->width() < metrics.horizontalAdvance(button->text()) ||
            button->height() < metrics.height())
            cut << QStringLiteral("%1 (%2) %3x%4")
                       .arg(button->objectName(), button->text())
                       .arg(button->width())
                       .arg(button->height());
    }
    return cut;
}
