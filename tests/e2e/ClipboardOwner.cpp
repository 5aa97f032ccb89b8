// Owns the X11 clipboard with the text given, as an editor does after a copy, and says "owns"
// on its standard output once the selection is its own. clipboard_owner.sh stops it with
// SIGSTOP to play an owner that hangs.
//
// usage: korvane_e2e_clipboard TEXT
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_e2e_clipboard TEXT\n");
        return 2;
    }
    QGuiApplication::clipboard()->setText(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, [] {
        std::puts(QGuiApplication::clipboard()->ownsClipboard() ? "owns" : "does not own");
        std::fflush(stdout);
    });
    return app.exec();
}
