// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' one way into the acquisition window's state: its form, its plot and the fields a test
// sets or reads. VelMont names this class its friend; nothing but the tests uses it. Widgets can
// also be reached by object name (findChild), and the reception through VelMont::reception().
//
//     QTest::mouseClick(seam(window).ui().pushButton_2, Qt::LeftButton);
//     QVERIFY(seam(window).serialPort().load() != nullptr);

#include "shell/velmont.h"

class VelMontSeam
{
  public:
    explicit VelMontSeam(VelMont& window) : w(window) {}

    Ui::Velmont& ui() const { return w.ui; }
    display::Plot& plot() const { return w.plot; }
    QString& lastSavedName() const { return w.lastSavedName; }
    std::atomic<QSerialPort*>& serialPort() const { return w.serialPort; }
    Zoomer*& zoomer() const { return w.zoomer; }
    QwtPlotPicker*& cursorPicker() const { return w.cursorPicker; }
    int (&shown() const)[SpectrumCount] { return w.shown; }
    int& peaksEnabled() const { return w.peaksEnabled; }
    QStandardItemModel*& valueModel() const { return w.valueModel; }
    SpinBoxDelegate& delegate() const { return w.delegate; }

    // Stops the poll thread, for tests that post the poll events themselves.
    void stopPollThread() const { w.stopPollThread(); }
    void showLoadedSpectra() const { w.showLoadedSpectra(); }
    void setupCursorPicker() const { w.setupCursorPicker(); }
    void toggleSpectrum(SpectrumId id) const { w.toggleSpectrum(id); }
    int& shownFlag(SpectrumId id) const { return w.shownFlagOf(id); }

  private:
    VelMont& w;
};

inline VelMontSeam seam(VelMont& window)
{
    return VelMontSeam(window);
}

// The same for a window a test holds as const.
inline VelMontSeam seam(const VelMont& window)
{
    return VelMontSeam(const_cast<VelMont&>(window));
}
