// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/windowfit.h"

#include <algorithm>

namespace windowfit
{

QSize fittedSize(QSize wanted, QSize minimum, const QMargins& frame, const QRect& area)
{
    // The floor of 1 keeps the size positive even when the frame margins take up the whole area.
    const QSize room(std::max(1, area.width() - frame.left() - frame.right()),
                     std::max(1, area.height() - frame.top() - frame.bottom()));
    // The minimum is cut to the room before it is applied, so the result never exceeds the room.
    // With no frame in a 1024x768 area, wanted 600x600 and minimum 500x900 give 600x768.
    return wanted.boundedTo(room).expandedTo(minimum.boundedTo(room));
}

QPoint mainFramePosition(QSize frameSize, QSize companionFrameSize, const QRect& area)
{
    const int pairWidth = frameSize.width() + Gap + companionFrameSize.width();
    // In an area 1024 wide, frames of 500 and 400 make a pair of 908, which starts 58 from the
    // left.
    const int x = pairWidth <= area.width() ? area.left() + (area.width() - pairWidth) / 2 : area.left();
    // A frame taller than the area starts at its top, so the title bar stays in reach.
    const int y = area.top() + std::max(0, (area.height() - frameSize.height()) / 2);
    return QPoint(x, y);
}

QRect besideFrame(const QRect& mainFrame, QSize frameSize, int minimumWidth, const QRect& area)
{
    const QSize size = frameSize.boundedTo(area.size());
    // QRect::right() is the last column inside, so the difference counts free columns: area right
    // 1023 and main right 599 leave 424, less the gap 416.
    const int rightSpace = area.right() - mainFrame.right() - Gap;
    const int leftSpace = mainFrame.left() - area.left() - Gap;
    QRect frame(QPoint(0, mainFrame.top()), size);
    if (rightSpace >= size.width()) {
        frame.moveLeft(mainFrame.right() + 1 + Gap);
    } else if (leftSpace >= size.width()) {
        frame.moveRight(mainFrame.left() - 1 - Gap);
    } else if (std::max(rightSpace, leftSpace) >= std::min(minimumWidth, size.width())) {
        if (rightSpace >= leftSpace) {
            frame.setWidth(rightSpace);
            frame.moveLeft(mainFrame.right() + 1 + Gap);
        } else {
            // setWidth keeps the left edge and shifts the right one, so the frame is moved only
            // after it has its width.
            frame.setWidth(leftSpace);
            frame.moveRight(mainFrame.left() - 1 - Gap);
        }
    } else {
        frame.moveRight(area.right());
    }
    // Only the top was taken from the main window; a frame reaching below the area is moved up
    // here.
    return movedInside(frame, area);
}

QRect movedInside(const QRect& frame, const QRect& area)
{
    QRect moved = frame;
    if (moved.right() > area.right())
        moved.moveRight(area.right());
    if (moved.bottom() > area.bottom())
        moved.moveBottom(area.bottom());
    // Left and top are tested last, so they win when the frame is larger than the area.
    if (moved.left() < area.left())
        moved.moveLeft(area.left());
    if (moved.top() < area.top())
        moved.moveTop(area.top());
    return moved;
}

} // namespace windowfit
