// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both plot windows' picture tests share: answering the file dialog and the message boxes
// that Ctrl+S opens, pressing the shortcuts in the plot's window, and reading the files back.

#include "modaldialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <qwt_plot.h>

// Qt's own save dialog as a user fills it: the type chosen with the arrow keys in its list, the
// name typed into its field (nothing typed keeps the proposed one), then the save button.
inline void fillSaveDialog(QFileDialog* dialog, int typeIndex, const QString& typedName)
{
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types == nullptr || name == nullptr) {
        dialog->reject();
        return;
    }
    while (types->currentIndex() < typeIndex)
        QTest::keyClick(types, Qt::Key_Down);
    if (!typedName.isEmpty()) {
        name->clear();
        QTest::keyClicks(name, typedName);
    }
    buttonWithRole(dialog, QDialogButtonBox::AcceptRole)->click();
}

// The plot's window comes to the front, as when the user clicks it, and gets the key press.
inline bool pressInPlotWindow(QwtPlot& plot, Qt::Key key)
{
    plot.show();
    plot.activateWindow();
    if (!QTest::qWaitForWindowActive(&plot))
        return false;
    QTest::keyClick(&plot, key, Qt::ControlModifier);
    return true;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is wrong with a saved picture of a plot of plotSize pixels at dpi, or nothing: the file's
// signature for its format, and the size of the picture it holds (PNG: twice the plot's pixels;
// SVG: the plot's pixels as its view box; PDF: one page of the plot's size in points).
inline QString pictureFileProblem(const QString& path, const QString& format, QSize plotSize, int dpi)
{
    const QByteArray bytes = fileBytes(path);
    if (bytes.isEmpty())
        return QStringLiteral("no file or an empty file at ") + path;
    if (format == QLatin1String("png")) {
        if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
            return QStringLiteral("no PNG signature");
        const QImage image = QImage::fromData(bytes, "PNG");
        if (image.size() != plotSize * 2)
            return QStringLiteral("PNG of %1 x %2").arg(image.width()).arg(image.height());
        return QString();
    }
    if (format == QLatin1String("svg")) {
        if (!bytes.startsWith("<?xml") || !bytes.contains("<svg"))
            return QStringLiteral("no SVG document");
        const QByteArray viewBox = "viewBox=\"0 0 " + QByteArray::number(plotSize.width()) + ' ' +
                                   QByteArray::number(plotSize.height()) + '"';
        if (!bytes.contains(viewBox) || !bytes.contains("<path") || bytes.size() < 5000)
            return QStringLiteral("SVG without the plot's view box or drawing");
        return QString();
    }
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
        return QStringLiteral("no complete PDF document");
    // The document holds binary streams: all of it, not up to its first zero byte.
    const QString text = QString::fromLatin1(bytes.constData(), bytes.size());
    if (text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))) != 1)
        return QStringLiteral("not one page");
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
            .match(text);
    const QSizeF points = QSizeF(plotSize) * 72.0 / dpi;
    if (!box.hasMatch() || qAbs(box.captured(1).toDouble() - points.width()) > 1.0 ||
        qAbs(box.captured(2).toDouble() - points.height()) > 1.0)
        return QStringLiteral("PDF page is not %1 x %2 points").arg(points.width()).arg(points.height());
    return QString();
}

// Whether pdfText reads PDF files here. pdftotext is a Linux program, which a Windows build run
// under wine cannot start with its output piped back; there scripts/test-windows reads the PDF
// files the Windows programs write on the demo bench instead.
#ifdef Q_OS_WIN
constexpr bool PdfTextReadable = false;
#else
constexpr bool PdfTextReadable = true;
#endif

// The text of a PDF file as pdftotext reads it; the test fails when pdftotext is missing.
inline QString pdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        QTest::qFail("pdftotext (poppler-utils) is not installed: a PDF's text cannot be read", __FILE__,
                     __LINE__);
        return QString();
    }
    QProcess process;
    process.start(pdftotext, {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Rows shared by both windows' save tests: the three formats, reached by keeping the proposed
// name, by typing a name with its suffix and by choosing the type for a name typed without one.
inline void addPictureFormatRows()
{
    QTest::addColumn<int>("typeIndex"); // in the dialog's list: PNG, SVG, PDF
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG under the proposed name") << 0 << QString() << "png";
    QTest::newRow("SVG typed with its suffix") << 0 << "figure.svg"
                                               << "svg";
    QTest::newRow("PDF chosen as the type") << 2 << "figure"
                                            << "pdf";
}
