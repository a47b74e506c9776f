#include "display/zoomer.h"
#include "shell/velmont.h"

// Placeholders until zoom, rescale and printing land.
Zoomer::Zoomer(int xAxis, int yAxis, QWidget* canvas) : QwtPlotZoomer(xAxis, yAxis, canvas) {}
Zoomer::~Zoomer() = default;
void VelMont::resetZoomer() {}
void VelMont::setupCursorPicker() {}
void VelMont::on_pushButton_18_clicked() {}
void VelMont::on_pushButton_15_clicked() {}
