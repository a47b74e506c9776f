// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/screenfit.h"

#include "shell/windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace
{

// The window's client size fitted to the room, its minimum height given up where the screen is
// lower.
QSize fitSize(QWidget* window, QSize wanted, const QMargins& frame, const QRect& area)
{
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize size = windowfit::fittedSize(wanted, minimum, frame, area);
    if (size.height() < minimum.height())
        window->setMinimumHeight(size.height());
    window->resize(size);
    return window->size();
}

class FirstShow : public QObject
{
  public:
    FirstShow(QWidget* window, std::function<void()> place) : QObject(window), place(std::move(place))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            deleteLater();
            place();
        }
        return false;
    }

  private:
    std::function<void()> place;
};

} // namespace

QMargins windowFrameMargins(QWidget* window)
{
    // The platform's window, made now if the window was never shown: some platforms know its
    // frame from the start.
    window->winId();
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // Windows and the offscreen platform know the frame of a window before it is shown, and the
    // frame buffer platforms draw none; under X11 and Wayland the window manager adds it later.
    const QString platform = QGuiApplication::platformName();
    if (!margins.isNull() ||
        (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))))
        return margins;
    // A title bar of about two lines of text and thin borders, as window managers draw them.
    const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                               2 * QFontMetrics(QApplication::font()).height());
    const int border = std::max(1, title / 8);
    return QMargins(border, title, border, border);
}

QRect availableArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void placeMainWindow(QWidget* window, QSize companionSize)
{
    const QMargins frame = windowFrameMargins(window);
    const QRect area = availableArea(window);
    const QSize size = fitSize(window, window->size(), frame, area);
    const QSize companionFrame = windowfit::fittedSize(companionSize, QSize(), frame, area).grownBy(frame);
    window->move(windowfit::mainFramePosition(size.grownBy(frame), companionFrame, area));
}

void placeBeside(QWidget* window, QWidget* mainWindow)
{
    const QMargins frame = windowFrameMargins(window);
    const QRect area = availableArea(window);
    const QSize size = fitSize(window, window->size(), frame, area);
    const QRect mainFrame = mainWindow->geometry().marginsAdded(windowFrameMargins(mainWindow));
    // Room beside the main window is room for half the width asked at least.
    const int minimumWidth =
        std::max(window->minimumSizeHint().width(), size.width() / 2) + frame.left() + frame.right();
    const QRect placed = windowfit::besideFrame(mainFrame, size.grownBy(frame), minimumWidth, area);
    window->resize(placed.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
    window->move(placed.topLeft());
}

void keepOnScreen(QWidget* window)
{
    const QMargins frame = windowFrameMargins(window);
    const QRect area = availableArea(window);
    const QSize size = fitSize(window, window->size(), frame, area);
    const QRect placed = windowfit::movedInside(QRect(window->pos(), size.grownBy(frame)), area);
    window->move(placed.topLeft());
}

void whenFirstShown(QWidget* window, std::function<void()> place)
{
    new FirstShow(window, std::move(place));
}
