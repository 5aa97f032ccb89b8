// Compares what a window of another process shows with a standard message box built here
// from the expected parts (icon, caption, text, one OK button), drawn by the same Qt on the
// same display. The picture is all an outside observer can read of the box: a wrong text,
// icon or set of buttons changes its size or its pixels.
//
// usage: korvane_e2e_look WINDOW-ID information|warning|critical CAPTION TEXT
// Prints what it compared; exits 0 when the two look alike, 1 when not, 2 on bad use.
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

bool IconFromName(const char* name, QMessageBox::Icon& icon) {
    const struct {
        const char* name;
        QMessageBox::Icon icon;
    } icons[] = {{"information", QMessageBox::Information},
                 {"warning", QMessageBox::Warning},
                 {"critical", QMessageBox::Critical}};
    for (const auto& entry : icons)
        if (std::strcmp(entry.name, name) == 0) {
            icon = entry.icon;
            return true;
        }
    return false;
}

QImage Grab(WId window) {
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

long long DifferingPixels(const QImage& a, const QImage& b) {
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QMessageBox::Icon icon{};
    bool isNumber = false;
    const WId window = argc == 5 ? QByteArray(argv[1]).toULongLong(&isNumber) : 0;
    if (!isNumber || !IconFromName(argv[2], icon)) {
        std::fprintf(stderr, "usage: %s WINDOW-ID information|warning|critical CAPTION TEXT\n",
                     argv[0]);
        return 2;
    }
    const QImage seen = Grab(window);

    QMessageBox expected(icon, QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                         QMessageBox::Ok);
    expected.show();
    if (!QTest::qWaitForWindowExposed(&expected, 10000)) {
        std::fprintf(stderr, "the reference box never showed\n");
        return 1;
    }
    QTest::qWait(200);
    const QImage wanted = Grab(expected.winId());

    std::printf("seen %dx%d, expected %dx%d", seen.width(), seen.height(), wanted.width(),
                wanted.height());
    if (seen.size() != wanted.size() || seen.isNull()) {
        std::printf(": sizes differ\n");
        return 1;
    }
    const long long differing = DifferingPixels(seen, wanted);
    const long long all = static_cast<long long>(seen.width()) * seen.height();
    std::printf(", %lld of %lld pixels differ\n", differing, all);
    // Drawn by the same Qt with the same fonts, the two match to the pixel; even one character
    // of the text changes a few dozen.
    return differing == 0 ? 0 : 1;
}
