// A stand-in for a file manager: a small window at the screen's top left that, when pressed,
// drags the files named on its command line as a text/uri-list. The bytes of each name are
// percent-encoded, so a name that is not UTF-8 arrives as it is. Prints whether the drop was
// taken.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
public:
    explicit Source(QByteArray uris) : FUris(std::move(uris)) {
        setWindowTitle("drag source");
        setFixedSize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setData("text/uri-list", FUris);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        std::printf("drop %s\n",
                    drag->exec(Qt::CopyAction) == Qt::CopyAction ? "taken" : "refused");
        std::fflush(stdout);
    }

private:
    QByteArray FUris;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QByteArray uris;
    for (int i = 1; i < argc; ++i)
        uris += "file://" + QByteArray(argv[i]).toPercentEncoding("/") + "\r\n";
    Source source(uris);
    source.move(0, 0);
    source.show();
    return app.exec();
}
