// How soon the window answers a click while files are read: the roll button is clicked
// through the X server (as a pointer would) at random moments while a dropped sparse file of
// 64 GiB is read, and before that while 200 files of 1 MiB, dropped 150 times over in one
// drop, are read in the lanes, and the time from the server taking the click in to the window
// handling it is taken for each click. The same clicks on the idle window are the peer.
//   xvfb-run bench_latency [--clicks N]
#include "BenchFiles.h"
#include "FrmMain_Unit1.h"
#include "XClicker.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

constexpr int RollX = 549, RollY = 13;

std::atomic<int> handledClicks{0};
std::atomic<double> handledAt{0};

// Notes when the roll button takes a click, right before its handler runs.
class ClickNoter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            handledAt = bench::NowMs();
            ++handledClicks;
        }
        return false;
    }
};

// Clicks the roll button `count` times at random intervals; the milliseconds from each click
// being in the server to its handling.
std::vector<double> ClickRepeatedly(int count, int x, int y) {
    XClicker clicker;
    std::vector<double> latencies;
    if (!clicker.IsOpen())
        return latencies;
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 40));
        const int before = handledClicks;
        clicker.Click(x, y);
        const double sent = bench::NowMs();
        const double deadline = sent + 5000;
        while (handledClicks == before && bench::NowMs() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Handled before the server told the clicker it had the click: no wait at all.
        latencies.push_back(handledClicks == before ? 5000 : std::max(0.0, handledAt - sent));
    }
    return latencies;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Report(const char* what, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("%-22s no clicks (no X display?)\n", what);
        return;
    }
    std::printf("%-22s %3zu clicks  median %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", what, v.size(),
                Percentile(v, 0.5), Percentile(v, 0.95), Percentile(v, 1.0));
}

void Drop(TMainForm* form, const std::vector<std::string>& paths) {
    QByteArray list;
    for (const std::string& path : paths)
        list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    QMimeData data;
    data.setData("text/uri-list", list);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(QtWidget(form), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(QtWidget(form), &drop);
}

} // namespace

int main(int argc, char** argv) {
    int clicks = 100;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--clicks")
            clicks = std::atoi(argv[i + 1]);
    TApplication application(argc, argv);
    Application->CreateForm(MainForm);
    MainForm->Show();
    QWidget* w = QtWidget(MainForm);
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ClickNoter noter;
    QtWidget(MainForm->sbScroll)->installEventFilter(&noter);
    const int x = MainForm->Left() + RollX, y = MainForm->Top() + RollY;

    char folder[] = "/tmp/korvane-latency.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string big = std::string(folder) + "/big.bin";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, 64LL << 30) != 0)
        return 1;
    ::close(fd);

    std::vector<std::string> many;
    const std::vector<std::string> files =
        bench::MakeFiles(std::string(folder) + "/many", 200, 1 << 20);
    for (int i = 0; i < 150; ++i)
        many.insert(many.end(), files.begin(), files.end());

    std::vector<double> idle, lanes, reading;
    std::thread clicker([&] {
        idle = ClickRepeatedly(clicks, x, y);
        // The same while many files are read; the drop is made from the event loop.
        QMetaObject::invokeMethod(
            qApp, [&] { Drop(MainForm, many); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lanes = ClickRepeatedly(clicks, x, y);
        // Then while the big file is read, in a batch of its own on top.
        QMetaObject::invokeMethod(
            qApp, [&] { Drop(MainForm, {big}); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reading = ClickRepeatedly(clicks, x, y);
        QMetaObject::invokeMethod(
            qApp, [] { Application->Terminate(); }, Qt::QueuedConnection);
    });
    Application->Run();
    clicker.join();
    ::unlink(big.c_str());
    for (const std::string& file : files)
        ::unlink(file.c_str());
    ::rmdir((std::string(folder) + "/many").c_str());
    ::rmdir(folder);
    Report("idle window", idle);
    Report("while files are read", lanes);
    Report("while a file is read", reading);
    return 0;
}
