#include "shell/velmont.h"

#include "shell/console.h"

#include <QIcon>
#include <QPixmap>

VelMont::VelMont(QWidget* parent) : QMainWindow(parent)
{
    ui.setupUi(this);
    serialPort = nullptr;
    ui.pushButton_15->setIcon(QIcon(QPixmap(QStringLiteral(":/print3.png"))));
    startPollThread();
    plot.setupPlot();
    for (int& flag : shown)
        flag = 0;
    peaksEnabled = 0;
    receptionBuffer.clear();
    waitingForData = 0;
    cursorPicker = nullptr;
    convertAllSpectra();
    createValueTable();
    zoomer = nullptr;
    loadSpectra();
    plot.resize(600, 600);
}

VelMont::~VelMont()
{
    // No poll event may reach the window once it is being destroyed.
    stopPollThread();
    if (!plot.isHidden())
        plot.hide();
}

void VelMont::appendBlue(const QString& text) { appendConsoleLine(ui.textBrowser_2, text, QColor(0, 0, 255, 255)); }

void VelMont::appendGreen(const QString& text)
{
    appendConsoleLine(ui.textBrowser_2, text, QColor(0, 255, 0, 255));
}

void VelMont::appendRed(const QString& text) { appendRedLine(ui.textBrowser_2, text); }
