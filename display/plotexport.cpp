// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/plotexport.h"

#include "dataset/datafile.h"

#include "display/plotprint.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QShortcut>
#include <QSvgGenerator>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>
#include <qwt_text.h>

namespace
{

struct PictureType {
    PictureFormat format;
    const char* suffix;
    const char* nameFilter;
};

const PictureType pictureTypes[] = {
    {PictureFormat::Png, "png", "Image PNG (*.png)"},
    {PictureFormat::Svg, "svg", "Image vectorielle SVG (*.svg)"},
    {PictureFormat::Pdf, "pdf", "Document PDF (*.pdf)"},
};

const char* const dialogTitle = "Enregistrer le graphique";

// The image has twice the screen's resolution, so that it is as sharp on paper as it is large.
constexpr int imageScale = 2;

void renderLikePrint(QwtPlot* plot, QPainter* painter, const QRectF& rect)
{
    const FooterLeftBlank blank(plot);
    QwtPlotRenderer renderer;
    setPrintLook(renderer);
    renderer.render(plot, painter, rect);
}

QByteArray encodePng(QwtPlot* plot)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(renderPlotImage(plot)) ? bytes : QByteArray();
}

// Vector documents keep the plot's size and the screen's resolution: the renderer then lays the
// plot out as on screen, one device unit for one screen pixel.
QByteArray encodeSvg(QwtPlot* plot)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setTitle(plot->title().text());
    generator.setResolution(plot->logicalDpiX());
    generator.setSize(plot->size());
    generator.setViewBox(QRect(QPoint(0, 0), plot->size()));
    QPainter painter;
    if (!painter.begin(&generator))
        return QByteArray();
    renderLikePrint(plot, &painter, QRectF(QPointF(0, 0), plot->size()));
    return painter.end() ? bytes : QByteArray();
}

QByteArray encodePdf(QwtPlot* plot)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(plot->title().text());
    writer.setResolution(plot->logicalDpiX());
    const QSizeF millimetres = QSizeF(plot->size()) * 25.4 / plot->logicalDpiX();
    // An exact page: a close standard size would be taken instead otherwise.
    writer.setPageSize(QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return QByteArray();
    renderLikePrint(plot, &painter, QRectF(0, 0, writer.width(), writer.height()));
    return painter.end() ? bytes : QByteArray();
}

// Swallows the tooltip events of the widget it watches.
class ToolTipBlocker : public QObject
{
  public:
    explicit ToolTipBlocker(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::ToolTip || QObject::eventFilter(watched, event);
    }
};

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("Échec de l'enregistrement du graphique dans le fichier %1 : %2")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

PictureFormat pictureFormatOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const PictureType& type : pictureTypes)
        if (suffix.compare(QLatin1String(type.suffix), Qt::CaseInsensitive) == 0)
            return type.format;
    return PictureFormat::None;
}

QStringList pictureNameFilters()
{
    QStringList filters;
    for (const PictureType& type : pictureTypes)
        filters << QString::fromUtf8(type.nameFilter);
    return filters;
}

PictureFormat pictureFormatOfFilter(const QString& nameFilter)
{
    for (const PictureType& type : pictureTypes)
        if (nameFilter == QString::fromUtf8(type.nameFilter))
            return type.format;
    return PictureFormat::None;
}

QString pictureSuffix(PictureFormat format)
{
    for (const PictureType& type : pictureTypes)
        if (type.format == format)
            return QLatin1String(type.suffix);
    return QString();
}

QString plotFileStem(const QString& plotTitle)
{
    QString name = plotTitle.simplified();
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // Windows drops trailing dots and spaces from a name, which would leave only the suffix.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("graphique");
    return name;
}

QString pictureFileName(const QString& plotTitle)
{
    return plotFileStem(plotTitle) + QStringLiteral(".png");
}

QImage renderPlotImage(QwtPlot* plot)
{
    QImage image(plot->size() * imageScale, QImage::Format_ARGB32);
    // The renderer scales the screen layout by the image's resolution over the plot's.
    const int dotsPerMetreX = qRound(plot->logicalDpiX() * imageScale / 0.0254);
    const int dotsPerMetreY = qRound(plot->logicalDpiY() * imageScale / 0.0254);
    image.setDotsPerMeterX(dotsPerMetreX);
    image.setDotsPerMeterY(dotsPerMetreY);
    // The print look leaves the backgrounds out: white paper, not a transparent picture.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderLikePrint(plot, &painter, QRectF(image.rect()));
    return image;
}

QByteArray renderPlotPicture(QwtPlot* plot, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png:
        return encodePng(plot);
    case PictureFormat::Svg:
        return encodeSvg(plot);
    case PictureFormat::Pdf:
        return encodePdf(plot);
    case PictureFormat::None:
        break;
    }
    return QByteArray();
}

bool savePlotPicture(QwtPlot* plot, const QString& path, QString* error)
{
    const PictureFormat format = pictureFormatOf(path);
    if (format == PictureFormat::None) {
        *error = failure(path, QStringLiteral("le nom doit finir par .png, .svg ou .pdf"));
        return false;
    }
    const QByteArray bytes = renderPlotPicture(plot, format);
    if (bytes.isEmpty()) {
        *error = failure(path, QStringLiteral("le graphique n'a pas pu être dessiné"));
        return false;
    }
    // The same checked writer as the programs' data files: flushed to disk before it takes the
    // place of an older picture, which stays whole otherwise; the same picture leaves it as it is.
    QString reason;
    if (!replaceDataFileIfChanged(path, bytes, &reason)) {
        *error = failure(path, reason);
        return false;
    }
    return true;
}

void savePlotPictureWithDialog(QwtPlot* plot)
{
    QFileDialog dialog(plot->window(), QString::fromUtf8(dialogTitle), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(pictureNameFilters());
    dialog.setDefaultSuffix(pictureSuffix(PictureFormat::Png));
    // A name typed without a suffix takes the one of the chosen type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(pictureSuffix(pictureFormatOfFilter(filter)));
    });
    dialog.selectFile(pictureFileName(plot->title().text()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (!savePlotPicture(plot, dialog.selectedFiles().constFirst(), &error))
        QMessageBox::warning(plot->window(), QString::fromUtf8(dialogTitle), error);
}

void copyPlotToClipboard(QwtPlot* plot)
{
    QGuiApplication::clipboard()->setImage(renderPlotImage(plot));
}

const char* const PlotShortcutsToolTip = "Ctrl+S : enregistrer le graphique en image (PNG, SVG ou PDF)\n"
                                         "Ctrl+C : copier le graphique dans le presse-papiers";

void addPlotPictureShortcuts(QwtPlot* plot)
{
    plot->setToolTip(QString::fromUtf8(PlotShortcutsToolTip));
    // The canvas's tooltip events would reach the plot's: over the curves, a tooltip would hide
    // what the pointer reads.
    plot->canvas()->installEventFilter(new ToolTipBlocker(plot->canvas()));
    // Window shortcuts: they act wherever the focus is in the plot's window, and only there.
    auto* save = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_S), plot);
    QObject::connect(save, &QShortcut::activated, plot, [plot] { savePlotPictureWithDialog(plot); });
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_C), plot);
    QObject::connect(copy, &QShortcut::activated, plot, [plot] { copyPlotToClipboard(plot); });
}
