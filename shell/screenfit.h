// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

// The programs' windows open inside the available area of their screen (see windowfit.h): a main
// window and the plot window beside it when there is room, neither larger than the screen.

// The window's frame margins: the platform's, or, for a window not yet shown under X11 or Wayland,
// whose window manager adds the frame later, an estimate of a title bar and borders. Makes the
// platform's window of a window never shown.
QMargins windowFrameMargins(QWidget* window);
// The available area of the screen the window is on, or will open on.
QRect availableArea(const QWidget* window);

// Sizes a main window about to be shown within the room of its screen and places it, leaving room
// at its right for a companion window of companionSize (client size) when the screen has it. Where
// the screen is lower than the window's minimum height, the window is lower still: its layouts
// share out the height they have (its width never goes below its minimum, so that no label is cut
// across).
void placeMainWindow(QWidget* window, QSize companionSize);
// Sizes a companion window within the room of its screen and places it beside the main window as
// the main window stands (shown, or placed and about to be).
void placeBeside(QWidget* window, QWidget* mainWindow);
// Brings a window placed once back within the room and inside the area, as little moved as can be.
void keepOnScreen(QWidget* window);

// Runs place at the window's first showing, before the window appears.
void whenFirstShown(QWidget* window, std::function<void()> place);
