// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/zoomer.h"

#include <qwt_picker_machine.h>

Zoomer::Zoomer(int xAxis, int yAxis, QWidget* canvas) : QwtPlotZoomer(xAxis, yAxis, canvas, true)
{
    // A drag from one corner of the rectangle to the other; Qwt 6 expresses the selection as a
    // state machine (the zoomer's default one, set again here to make the choice visible).
    setStateMachine(new QwtPickerDragRectMachine());
    setTrackerMode(QwtPicker::AlwaysOff);
    setRubberBand(QwtPicker::NoRubberBand);
    setMousePattern(QwtEventPattern::MouseSelect2, Qt::RightButton, Qt::ControlModifier);
    setMousePattern(QwtEventPattern::MouseSelect3, Qt::RightButton);
}

Zoomer::~Zoomer() = default;
