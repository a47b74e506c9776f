// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/velmont.h"

#include "dataset/tablekeys.h"
#include "shell/console.h"
#include "shell/screenfit.h"
#include "shell/startuptrace.h"

#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStatusBar>

StartupMarkFn startupMark = nullptr;

VelMont::VelMont(QWidget* parent) : QMainWindow(parent)
{
    markStartup("objects");
    ui.setupUi(this);
    markStartup("form");
    // The status bar is there, empty, from the start: a first message must not resize the tabs.
    statusBar();
    serialPort = nullptr;
    ui.pushButton_15->setIcon(QIcon(QPixmap(QStringLiteral(":/print3.png"))));
    startPollThread();
    plot.setupPlot();
    for (int& flag : shown)
        flag = 0;
    peaksEnabled = 0;
    cursorPicker = nullptr;
    markStartup("conversion");
    convertAllSpectra();
    markStartup("table");
    createValueTable();
    // Ctrl+C in the table copies the selection for a spreadsheet, Ctrl+G goes to a wavenumber.
    addTableKeys(ui.tableView);
    zoomer = nullptr;
    markStartup("load");
    loadSpectra();
    markStartup("loaded");
    plot.resize(600, 600);
    // Both windows open inside the screen, the plot beside the window when there is room.
    whenFirstShown(this, [this] { placeMainWindow(this, plot.size()); });
    whenFirstShown(&plot, [this] { placeBeside(&plot, this); });
}

VelMont::~VelMont()
{
    // No poll event may reach the window once it is being destroyed.
    stopPollThread();
    // A port failing as it is closed must not report to a window whose members are gone.
    releaseSerialPort();
    if (!plot.isHidden())
        plot.hide();
    // The view lets go of the delegate and the model before they go: the delegate is a member
    // destroyed before the view, and the model is released here.
    ui.tableView->setItemDelegate(nullptr);
    ui.tableView->setModel(nullptr);
    delete valueModel;
    valueModel = nullptr;
}

void VelMont::closeEvent(QCloseEvent* e)
{
    plot.close();
    releaseSerialPort();
    QMainWindow::closeEvent(e);
}

void VelMont::appendBlue(const QString& text)
{
    appendConsoleLine(ui.textBrowser_2, text, QColor(0, 0, 255, 255));
}

void VelMont::appendGreen(const QString& text)
{
    appendConsoleLine(ui.textBrowser_2, text, QColor(0, 255, 0, 255));
}

void VelMont::appendRed(const QString& text)
{
    appendRedLine(ui.textBrowser_2, text);
}
