// Prints the MIME type that the shared-mime-info databases on the data paths give a file name,
// by its name alone: what a file manager would take a double-clicked file for.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[1]),
                                                           QMimeDatabase::MatchExtension);
    std::printf("%s\n", qPrintable(type.name()));
    return 0;
}
