// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the images of resources/, shapes only (no text), so the result does not depend on the fonts
// of the machine:
//   mkicons <folder>   writes, in <folder>:
//     print3.png, ico-korval.png          48 x 48, compiled into the programs
//     korval-calibration.png              48 x 48, the calibration's menu icon
//     icons/SIZE/korval-ir.png, icons/SIZE/korval-calibration.png   the menu icons at 128 and 256 px
//     icons/korval-ir.svg, icons/korval-calibration.svg            the same, scalable
//     icons/korval-ir.ico, icons/korval-calibration.ico            the Windows programs' icons
// Each image is drawn once, on a 48 x 48 frame that the painter scales to the size written.
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{

// The frame every image is drawn on.
constexpr int Size = 48;

using Drawing = void (*)(QPainter&);

// A printer seen from the front: a sheet going in at the back, the body, a printed sheet
// coming out at the front, and a green power light.
void drawPrinter(QPainter& p)
{
    // Sheet fed in at the back.
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(12.5, 3.5, 23, 16));

    // Body with a light top edge.
    QLinearGradient body(0, 16, 0, 36);
    body.setColorAt(0.0, QColor(190, 195, 205));
    body.setColorAt(1.0, QColor(95, 100, 115));
    p.setPen(QPen(QColor(55, 58, 68), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 16.5, 41, 20), 4, 4);
    // Paper slot.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 42, 50));
    p.drawRect(QRectF(10, 29, 28, 2.5));
    // Power light.
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QPointF(38, 22), 2, 2);

    // Printed sheet coming out, with a few lines of print on it.
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(255, 255, 255));
    QPainterPath sheet;
    sheet.moveTo(11.5, 30.5);
    sheet.lineTo(36.5, 30.5);
    sheet.lineTo(39.5, 44.5);
    sheet.lineTo(8.5, 44.5);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setPen(QPen(QColor(60, 90, 170), 1.2));
    for (int line = 0; line < 3; ++line) {
        const double y = 34.5 + 3.2 * line;
        const double inset = 0.21 * (y - 30.5);
        p.drawLine(QPointF(14.5 - inset, y), QPointF((line == 2 ? 26.0 : 33.5) + inset, y));
    }
}

// The bench's window icon: an infrared transmission spectrum, red on a dark blue screen with a
// faint grid, absorption bands falling from a high baseline.
void drawSpectrum(QPainter& p)
{
    QLinearGradient screen(0, 0, 0, Size);
    screen.setColorAt(0.0, QColor(30, 60, 120));
    screen.setColorAt(1.0, QColor(10, 20, 50));
    p.setPen(QPen(QColor(180, 195, 220), 1.5));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 8, 8);

    p.setPen(QPen(QColor(90, 120, 170, 140), 0.8));
    for (int k = 1; k < 4; ++k) {
        p.drawLine(QPointF(6, 6 + 9.0 * k), QPointF(42, 6 + 9.0 * k));
        p.drawLine(QPointF(6 + 9.0 * k, 6), QPointF(6 + 9.0 * k, 42));
    }

    // Gaussian bands (centre, depth, width) on a transmission baseline.
    const struct {
        double centre, depth, width;
    } bands[] = {{10.5, 0.55, 1.6}, {19.0, 0.25, 1.0}, {25.5, 0.8, 1.1}, {31.0, 0.4, 1.4}, {37.5, 0.6, 0.9}};
    QPainterPath trace;
    for (int i = 0; i <= 72; ++i) {
        const double x = 5.0 + 38.0 * i / 72.0;
        double transmission = 0.92;
        for (const auto& band : bands)
            transmission -= band.depth * std::exp(-std::pow((x - band.centre) / band.width, 2) / 2.0);
        const double y = 42.0 - 34.0 * transmission;
        if (i == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 80, 60), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);
}

// The calibration's icon: a least-squares line through the three references (red crosses) on a
// white card, the unknown solution (a blue ring) on the line between them.
void drawCalibrationLine(QPainter& p)
{
    p.setPen(QPen(QColor(110, 110, 110), 1.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 6, 6);

    // Axes.
    p.setPen(QPen(QColor(60, 60, 60), 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(8, 5), QPointF(8, 40));
    p.drawLine(QPointF(7, 40), QPointF(43, 40));

    // The fitted line.
    p.setPen(QPen(QColor(0, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 38), QPointF(40, 9));

    // The references: solvent, 10 % and 20 %.
    p.setPen(QPen(QColor(235, 20, 20), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF centre : {QPointF(11, 36), QPointF(25, 23), QPointF(39, 10)}) {
        p.drawLine(centre + QPointF(-3.5, -3.5), centre + QPointF(3.5, 3.5));
        p.drawLine(centre + QPointF(-3.5, 3.5), centre + QPointF(3.5, -3.5));
    }

    // The unknown.
    p.setPen(QPen(QColor(20, 20, 235), 1.8));
    p.setBrush(QColor(160, 160, 160));
    p.drawEllipse(QPointF(18, 29.5), 3.6, 3.6);
}

QImage picture(Drawing draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size) / Size, double(size) / Size);
    draw(p);
    return image;
}

bool writePng(Drawing draw, int size, const QString& path)
{
    return picture(draw, size).save(path, "PNG");
}

// A Windows icon file holding the drawing at each size Windows shows: the small ones as 32-bit
// bitmaps with their alpha channel, which every version reads, and 256 px as PNG, as Windows keeps
// its large icons.
bool writeIco(Drawing draw, const QString& path)
{
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    QByteArray header, images;
    QDataStream head(&header, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::LittleEndian);
    head << quint16(0) << quint16(1) << quint16(std::size(sizes)); // reserved, icon, image count
    const int firstImage = 6 + 16 * int(std::size(sizes));
    for (const int size : sizes) {
        const QImage image = picture(draw, size);
        QByteArray data;
        if (size == 256) {
            QBuffer buffer(&data);
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
                return false;
        } else {
            // The bitmap's header (its height counts the mask too), the pixels bottom row first
            // in blue, green, red, alpha order, then the mask: one bit a pixel, set where the
            // pixel is transparent, each row padded to 32 bits.
            const int maskRow = (size + 31) / 32 * 4;
            QDataStream bitmap(&data, QIODevice::WriteOnly);
            bitmap.setByteOrder(QDataStream::LittleEndian);
            bitmap << quint32(40) << qint32(size) << qint32(2 * size) << quint16(1) << quint16(32)
                   << quint32(0) << quint32(size * size * 4 + maskRow * size) << qint32(0) << qint32(0)
                   << quint32(0) << quint32(0);
            for (int y = size - 1; y >= 0; --y)
                for (int x = 0; x < size; ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    bitmap << quint8(qBlue(pixel)) << quint8(qGreen(pixel)) << quint8(qRed(pixel))
                           << quint8(qAlpha(pixel));
                }
            for (int y = size - 1; y >= 0; --y) {
                QByteArray row(maskRow, '\0');
                for (int x = 0; x < size; ++x)
                    if (qAlpha(image.pixel(x, y)) == 0)
                        row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                bitmap.writeRawData(row.constData(), row.size());
            }
        }
        // The directory entry: width and height (0 for 256), no palette, 1 plane, 32 bits.
        head << quint8(size % 256) << quint8(size % 256) << quint8(0) << quint8(0) << quint16(1)
             << quint16(32) << quint32(data.size()) << quint32(firstImage + images.size());
        images += data;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header + images) >= 0 &&
           file.flush();
}

// Qt's SVG writer gives every group the painter's font, unset here ("font-size=-1"), and sizes the
// picture in millimetres: both are taken out, so that the icon is a plain 48 x 48 drawing.
bool writeSvg(Drawing draw, const QString& title, const QString& path)
{
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setTitle(title);
    svg.setSize(QSize(Size, Size));
    svg.setViewBox(QRect(0, 0, Size, Size));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    if (!p.end())
        return false;

    QString text = QString::fromUtf8(buffer.data());
    text.remove(QRegularExpression(QStringLiteral("\\s*font-family=\"[^\"]*\" font-size=\"[^\"]*\" "
                                                  "font-weight=\"[^\"]*\" font-style=\"[^\"]*\"\\s*")));
    text.replace(QRegularExpression(QStringLiteral("<svg width=\"[^\"]*\" height=\"[^\"]*\"")),
                 QStringLiteral("<svg width=\"%1\" height=\"%1\"").arg(Size));
    text.remove(QStringLiteral("<desc>Generated with Qt</desc>\n"));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 &&
           file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkicons <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = writePng(drawPrinter, Size, folder.filePath(QStringLiteral("print3.png"))) &&
              writePng(drawSpectrum, Size, folder.filePath(QStringLiteral("ico-korval.png"))) &&
              writePng(drawCalibrationLine, Size, folder.filePath(QStringLiteral("korval-calibration.png")));
    for (const int size : {128, 256}) {
        const QString sized = QStringLiteral("icons/%1").arg(size);
        ok = ok && folder.mkpath(sized) &&
             writePng(drawSpectrum, size, folder.filePath(sized + QStringLiteral("/korval-ir.png"))) &&
             writePng(drawCalibrationLine, size, folder.filePath(sized + QStringLiteral("/korval-calibration.png")));
    }
    ok = ok && writeIco(drawSpectrum, folder.filePath(QStringLiteral("icons/korval-ir.ico"))) &&
         writeIco(drawCalibrationLine, folder.filePath(QStringLiteral("icons/korval-calibration.ico")));
    ok = ok && writeSvg(drawSpectrum, QStringLiteral("KORVAL IR"), folder.filePath(QStringLiteral("icons/korval-ir.svg"))) &&
         writeSvg(drawCalibrationLine, QStringLiteral("Calibration KORVAL IR"),
                  folder.filePath(QStringLiteral("icons/korval-calibration.svg")));
    if (!ok) {
        std::fprintf(stderr, "mkicons: cannot write the images to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
