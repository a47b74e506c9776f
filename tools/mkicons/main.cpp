// Draws the two images compiled into the programs, 48 x 48 PNG each:
//   mkicons <folder>   writes <folder>/print3.png and <folder>/ico-korval.png
// Shapes only (no text), so the result does not depend on the fonts of the machine.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace
{

constexpr int Size = 48;

QImage blankImage()
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A printer seen from the front: a sheet going in at the back, the body, a printed sheet
// coming out at the front, and a green power light.
QImage printIcon()
{
    QImage image = blankImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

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
    return image;
}

// The bench's window icon: an infrared transmission spectrum, red on a dark blue screen with a
// faint grid, absorption bands falling from a high baseline.
QImage windowIcon()
{
    QImage image = blankImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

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
    return image;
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
    const bool ok = printIcon().save(folder.filePath(QStringLiteral("print3.png")), "PNG") &&
                    windowIcon().save(folder.filePath(QStringLiteral("ico-korval.png")), "PNG");
    if (!ok) {
        std::fprintf(stderr, "mkicons: cannot write the images to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
