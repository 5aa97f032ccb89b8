// Saves what a rectangle of a window of another process shows as a PNG file, so that a test
// can compare what the program showed at two moments.
//
// usage: korvane_e2e_grab WINDOW-ID X Y WIDTH HEIGHT FILE.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WINDOW-ID X Y WIDTH HEIGHT FILE.png\n", argv[0]);
        return 2;
    }
    int box[4] = {};
    for (int i = 0; i < 4; ++i)
        box[i] = QByteArray(argv[2 + i]).toInt();
    const QPixmap seen = QGuiApplication::primaryScreen()->grabWindow(
        QByteArray(argv[1]).toULongLong(), box[0], box[1], box[2], box[3]);
    return !seen.isNull() && seen.save(QString::fromLocal8Bit(argv[6]), "PNG") ? 0 : 1;
}
