// SPDX-License-Identifier: GPL-3.0-or-later
// The bare window that bench_startup measures KORVAL_IR's start-up against: a Qt application
// showing an empty QwtPlot, linked with nothing else. Prints the monotonic clock (nanoseconds) at
// its first paint, for the process that started it to subtract its own start time.
#include "tools/startupbench/firstpaint.h"

#include <QApplication>
#include <qwt_plot.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QwtPlot plot;
    plot.resize(600, 600);
    FirstPaint paint(&plot);
    plot.show();
    paint.wait();
    std::printf("painted %lld\n", monotonicNanoseconds());
    return 0;
}
