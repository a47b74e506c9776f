// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the programs' windows open, in the available area of a screen (the screen without its task
// bar). A window's frame is its client area with the frame margins around it (title bar, borders);
// the functions keep whole frames inside the area.
namespace windowfit
{

// Room between two windows side by side.
constexpr int Gap = 8;

// The client size of a window that asks for wanted and needs minimum, given its frame margins, in
// the area: wanted, at most the room the area leaves, at least minimum as far as the room allows
// (the room wins over a minimum larger than the screen).
QSize fittedSize(QSize wanted, QSize minimum, const QMargins& frame, const QRect& area);

// The top left corner of a main window's frame of frameSize: the main window and a companion
// window of companionFrameSize side by side (the companion to the right) centred in the area when
// both fit; the main window at the area's left otherwise. Vertically centred.
QPoint mainFramePosition(QSize frameSize, QSize companionFrameSize, const QRect& area);

// The frame of a companion window of frameSize beside the main window's frame: to its right, else
// to its left, where its whole width fits; else narrower on the wider side, down to minimumWidth;
// else over the main window, against the area's right edge. Top aligned with the main window, and
// always inside the area.
QRect besideFrame(const QRect& mainFrame, QSize frameSize, int minimumWidth, const QRect& area);

// A frame moved (not resized) as little as needed to lie inside the area, its top left corner
// first when it is larger.
QRect movedInside(const QRect& frame, const QRect& area);

} // namespace windowfit
