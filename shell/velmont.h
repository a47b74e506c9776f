// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "acquisition/reception.h"
#include "dataset/catalogue.h"
#include "dataset/spinboxdelegate.h"
#include "display/plot.h"
#include "ui_velmont.h"

#include <QMainWindow>
#include <QSerialPort>
#include <QString>
#include <atomic>
#include <chrono>

class QStandardItemModel;
class QwtPlotPicker;
struct SpectrumSet;
class Zoomer;
struct SDL_Thread;

// The acquisition program's main window: owns the form, the serial link, the reception, the plot,
// the value table and the display state.
class VelMont : public QMainWindow
{
    Q_OBJECT
  public:
    explicit VelMont(QWidget* parent = nullptr);
    ~VelMont() override;

    bool event(QEvent* e) override;
    // Closing the main window ends the program: the plot window closes with it and the serial
    // port is let go at once.
    void closeEvent(QCloseEvent* e) override;

    // Message console.
    void appendBlue(const QString& text);
    void appendGreen(const QString& text);
    void appendRed(const QString& text);

    // Serial reception, on the GUI thread, for each poll event.
    void readSerialData();
    // What came over the line since the start button: armed by it, filled by the read steps,
    // read by the save and the status bar.
    Reception& reception() { return serialReception; }
    const Reception& reception() const { return serialReception; }

    // Conversion of every stored JCAMP-DX file of the catalogue to text.
    void convertAllSpectra();

    // Loading of the text files into the plot and the value table, and the CSV export of the
    // table once the load has stored the set in it.
    void createValueTable();
    void loadSpectra();
    void exportValueTable(const SpectrumSet& set);

    // Display.
    void updatePlotTitle();
    void updatePeakMarkers();
    int findPeak(SpectrumId entry, int low, int high, double t) const;
    void resetZoomer();

    // Whether the entry's curve is shown (1) or not (0).
    int shownFlag(SpectrumId id) const { return shown[catalogueEntry(id).storageIndex]; }

  public slots:
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_8_clicked();
    void on_pushButton_9_clicked();
    void on_pushButton_10_clicked();
    void on_pushButton_11_clicked();
    void on_pushButton_12_clicked();
    void on_pushButton_13_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_14_clicked();
    void on_pushButton_19_clicked();
    void on_pushButton_20_clicked();
    void on_pushButton_15_clicked();
    void on_pushButton_16_clicked();
    void on_pushButton_17_clicked();
    void on_pushButton_18_clicked();
    void on_pushButton_clicked();

  private:
    // The tests' one way into the window's state (tests/common/velmontseam.h).
    friend class VelMontSeam;
    friend int pollSerial(void* window);

    // The poll thread: started by the constructor, stopped and waited for by the destructor. It
    // only reads serialPort and the reception's waitingForData and posts poll events.
    void startPollThread();
    void stopPollThread();
    int pollUntilStopped();
    // Sleeps in short slices, so that the destructor never waits a whole poll period; false once
    // the thread is asked to stop.
    bool sleepUnlessStopped(std::chrono::milliseconds period) const;
    // Closes and frees the port object, if any, after cutting it off from the window. Deferred
    // deletion when called from one of the port's own signals, which must not delete their sender.
    void releasePort(bool deferDeletion);
    void releaseSerialPort();
    // The one place where port errors are handled. A link lost while a transmission is awaited is
    // reported once, with the device's name; what came before stays in the buffer, and what the
    // port still holds joins it.
    void handlePortError(QSerialPort* port, QSerialPort::SerialPortError error, const QString& device);
    // The end of every load, once the arrays and the vertical range hold the new data: the left
    // axis to that range, the cursor picker, the shown flags applied to the new curves, and the
    // full range around a new zoomer.
    void showLoadedSpectra();
    void setupCursorPicker();
    // Shows or hides the entry's curve; the common steps of the fourteen toggle slots.
    void toggleSpectrum(SpectrumId id);
    int& shownFlagOf(SpectrumId id) { return shown[catalogueEntry(id).storageIndex]; }

    Ui::Velmont ui;
    // Shared with the poll thread, which only tests it for null.
    std::atomic<QSerialPort*> serialPort{nullptr};
    SDL_Thread* pollThread = nullptr;
    // Its waitingForData is shared with the poll thread.
    Reception serialReception;
    QString lastSavedName;
    display::Plot plot;
    Zoomer* zoomer = nullptr;
    QwtPlotPicker* cursorPicker = nullptr;
    // One shown flag per entry, in storage order: 1 while the entry's curve is attached.
    int shown[SpectrumCount] = {};
    int peaksEnabled = 0;
    QStandardItemModel* valueModel = nullptr;
    SpinBoxDelegate delegate;
    // Asks the poll thread to end; set by the destructor before it waits for the thread.
    std::atomic<bool> pollStop{false};
};

// The poll thread's function, in the form SDL_CreateThread takes.
int pollSerial(void* window);
