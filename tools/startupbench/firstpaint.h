// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both start-up measurements share: the wait for a window's first paint, and a clock that a
// process and the processes it starts read alike.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <time.h>

// CLOCK_MONOTONIC is one clock for the whole system, so times of two processes subtract.
inline long long monotonicNanoseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Waits until the window has been exposed and has painted itself once.
class FirstPaint : public QObject
{
  public:
    explicit FirstPaint(QWidget* w) : widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    void wait()
    {
        while (!(painted && widget->windowHandle() && widget->windowHandle()->isExposed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

  private:
    QWidget* widget;
    bool painted = false;
};
