// Draws the program's icon for the desktop's icon theme: the title bar's violet badge with its
// white tick, as PNGs of the theme's sizes and as SVG, all from the one description below.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>

namespace {

// On a 48 x 48 canvas.
constexpr double Centre = 24;
// The radius leaves 1.5 units clear on every side of the 48-unit canvas, and as the disc is
// painted over the ring, a band of 22.5 - 19.5 = 3 units stays visible.
constexpr double RingRadius = 22.5;
constexpr double DiscRadius = 19.5;
constexpr double TickWidth = 5;
const QPointF Tick[] = {{14, 25}, {20.5, 31.5}, {34, 17}};
const char* const Ring = "#4B2A75";
const char* const Disc = "#6A3FA0";
const char* const TickColour = "#F2ECFA";

QImage Paint(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this the corners outside the ring would
    // show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on drawing is in canvas units: at size 96 the factor is 2, and the tick's 5-unit
    // stroke becomes 10 pixels wide.
    p.scale(size / 48.0, size / 48.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Ring));
    p.drawEllipse(QPointF(Centre, Centre), RingRadius, RingRadius);
    p.setBrush(QColor(Disc));
    p.drawEllipse(QPointF(Centre, Centre), DiscRadius, DiscRadius);
    p.setPen(QPen(QColor(TickColour), TickWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The 3 is the length of Tick and must change with it; Svg() loops over the whole array
    // instead.
    p.drawPolyline(Tick, 3);
    return image;
}

QString Svg() {
    QString text;
    QTextStream s(&text);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
         "viewBox=\"0 0 48 48\">\n"
      << "  <circle cx=\"" << Centre << "\" cy=\"" << Centre << "\" r=\"" << RingRadius
      << "\" fill=\"" << Ring << "\"/>\n"
      << "  <circle cx=\"" << Centre << "\" cy=\"" << Centre << "\" r=\"" << DiscRadius
      << "\" fill=\"" << Disc << "\"/>\n"
      << "  <polyline points=\"";
    // Gives "14,25 20.5,31.5 34,17 ".
    for (const QPointF& pt : Tick)
        s << pt.x() << ',' << pt.y() << ' ';
    // SVG fills a polyline by default, so "none" keeps the tick an open stroke.
    s << "\" fill=\"none\" stroke=\"" << TickColour << "\" stroke-width=\"" << TickWidth
      << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
      << "</svg>\n";
    return text;
}

} // namespace

// IconPainter DIR SIZE...: writes DIR/korvane-SIZE.png for each size and DIR/korvane.svg.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        // toInt() gives 0 for text that is not a whole number, such as "48px", so the test below
        // rejects it before Paint() runs.
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0 || !Paint(size).save(dir.filePath(QString("korvane-%1.png").arg(size)))) {
            std::fprintf(stderr, "cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    QFile svg(dir.filePath("korvane.svg"));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(Svg().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the SVG icon\n");
        return 1;
    }
    return 0;
}
