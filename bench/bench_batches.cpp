// The drop path over many files against md5sum over the same files in the same run, and
// against the bare digest loop (the same reads and MD5 without any window), which tells the
// time the window adds per file.
//   bench_batches [--shown] [--folder DIR] [--reps N] [--small N] [--large N] [--mixed N]
//                 [--huge N] [--drop-caches]
// The main window is shown: with --shown on the X display (under Xvfb: run with xvfb-run),
// otherwise on Qt's offscreen platform.
#include "BenchFiles.h"
#include "BenchWindow.h"
#include "FrmMain_Unit1.h"
#include "Key.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Options {
    bool shown = false;
    std::string folder = "/tmp/korvane-bench";
    int reps = 5;
    int small = 10000;
    int large = 1000;
    // Files from 1 KiB to 4 MiB (bench::MakeMixedFiles), and files of 1 GiB; none by default.
    int mixed = 0;
    int huge = 0;
    // Empties the page cache before every run of every side (root only).
    bool dropCaches = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--shown")
            o.shown = true;
        else if (a == "--folder")
            o.folder = next();
        else if (a == "--reps")
            o.reps = std::atoi(next().c_str());
        else if (a == "--small")
            o.small = std::atoi(next().c_str());
        else if (a == "--large")
            o.large = std::atoi(next().c_str());
        else if (a == "--mixed")
            o.mixed = std::atoi(next().c_str());
        else if (a == "--huge")
            o.huge = std::atoi(next().c_str());
        else if (a == "--drop-caches")
            o.dropCaches = true;
    }
    return o;
}

using bench::ProcessCpuMs;
using bench::Took;

// md5sum over every file in one process, its output thrown away.
Took Md5sumMs(const std::vector<std::string>& paths) {
    std::vector<char*> args{const_cast<char*>("md5sum")};
    for (const auto& p : paths)
        args.push_back(const_cast<char*>(p.c_str()));
    args.push_back(nullptr);
    bool passed = false;
    return bench::RunTool(args.data(), std::string(), passed);
}

// The reads and the MD5 of the digest routine, chunk sizes included, with no window at all.
Took BareLoopMs(const std::vector<std::string>& paths) {
    static unsigned char buffer[32768];
    const double start = bench::NowMs(), cpuStart = ProcessCpuMs();
    for (const auto& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        struct stat st {};
        ::fstat(fd, &st);
        const size_t chunk = st.st_size > 524288 ? 32768 : 4096;
        MD5_CTX ctx;
        MD5Init(&ctx);
        for (ssize_t got; (got = ::read(fd, buffer, chunk)) > 0;)
            MD5Update(&ctx, buffer, static_cast<unsigned>(got));
        unsigned char digest[16];
        MD5Final(digest, &ctx);
        ::close(fd);
    }
    return {bench::NowMs() - start, ProcessCpuMs() - cpuStart};
}

QByteArray UriList(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const auto& p : paths)
        list += "file://" + QByteArray::fromStdString(p).toPercentEncoding("/") + "\r\n";
    return list;
}

// One drop of every file on a fresh main window; the time from the drop's handling until the
// batch is done.
Took DropBatchMs(const std::vector<std::string>& paths) {
    TMainForm* form = bench::ShownForm();
    QMimeData data;
    data.setData("text/uri-list", UriList(paths));
    // As the window system delivers it: the drag enters, then drops.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(QtWidget(form), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(QtWidget(form), &drop);
    const double start = bench::NowMs(), cpuStart = ProcessCpuMs();
    const double threadStart = bench::ThreadCpuMs();
    QCoreApplication::processEvents();
    const Took took{bench::NowMs() - start, ProcessCpuMs() - cpuStart,
                    bench::ThreadCpuMs() - threadStart};
    if (form->checkLv->Items()->Count() != static_cast<int>(paths.size()) ||
        form->Label3->Caption() != "Completed") {
        std::fprintf(stderr, "the drop did not run to its end: %d rows, \"%s\"\n",
                     form->checkLv->Items()->Count(), form->Label3->Caption().c_str());
        std::exit(1);
    }
    delete form;
    return took;
}

// Every file read from the disk again, as after a reboot: dirty pages written, then the clean
// ones dropped.
void DropCaches() {
    ::sync();
    FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (drop == nullptr || std::fputs("3\n", drop) < 0 || std::fclose(drop) != 0) {
        std::perror("/proc/sys/vm/drop_caches");
        std::exit(1);
    }
}

void Run(const char* label, const std::vector<std::string>& paths, const Options& o) {
    if (!o.dropCaches)
        Md5sumMs(paths); // warms the page cache
    std::vector<Took> md5sum, bare, batch;
    for (int r = 0; r < o.reps; ++r) {
        // Rotated so that a busy moment of the machine does not fall on one side only.
        for (int k = 0; k < 3; ++k) {
            if (o.dropCaches)
                DropCaches();
            switch ((r + k) % 3) {
            case 0:
                md5sum.push_back(Md5sumMs(paths));
                break;
            case 1:
                bare.push_back(BareLoopMs(paths));
                break;
            default:
                batch.push_back(DropBatchMs(paths));
            }
        }
    }
    const auto wall = [](const std::vector<Took>& v) { return bench::Median(v, &Took::wall); };
    const auto cpu = [](const std::vector<Took>& v) { return bench::Median(v, &Took::cpu); };
    const double n = static_cast<double>(paths.size());
    const double m = wall(md5sum), b = wall(bare), d = wall(batch);
    const double mc = cpu(md5sum), bc = cpu(bare), dc = cpu(batch);
    std::printf(
        "%-14s %-9s %6zu files  wall: md5sum %8.1f ms  bare loop %8.1f ms  drop batch %8.1f ms"
        "  batch/md5sum %5.3f  window adds %6.4f ms/file\n",
        label, o.shown ? "shown" : "offscreen", paths.size(), m, b, d, d / m, (d - b) / n);
    std::printf("%-14s %-9s %6zu files  wall: drop batch / bare loop %5.3f\n", label,
                o.shown ? "shown" : "offscreen", paths.size(), d / b);
    std::printf(
        "%-14s %-9s %6zu files  cpu:  md5sum %8.1f ms  bare loop %8.1f ms  drop batch %8.1f ms"
        "  batch/md5sum %5.3f  window adds %6.4f ms/file\n",
        label, o.shown ? "shown" : "offscreen", paths.size(), mc, bc, dc, dc / mc, (dc - bc) / n);
    // The window's thread is the one that cannot be spread over cores: its share per file
    // bounds how fast a batch of small files can go.
    const double wt = bench::Median(batch, &Took::thread);
    std::printf("%-14s %-9s %6zu files  cpu:  window's thread %8.1f ms  %6.4f ms/file\n", label,
                o.shown ? "shown" : "offscreen", paths.size(), wt, wt / n);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (!o.shown)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    if (o.small > 0)
        Run("4 KiB files", bench::MakeFiles(o.folder + "/small", o.small, 4096), o);
    if (o.large > 0)
        Run("1 MiB files", bench::MakeFiles(o.folder + "/large", o.large, 1 << 20), o);
    if (o.mixed > 0)
        Run("mixed files", bench::MakeMixedFiles(o.folder + "/mixed", o.mixed), o);
    if (o.huge > 0)
        Run("1 GiB files", bench::MakeFiles(o.folder + "/huge", o.huge, std::size_t{1} << 30), o);
    return 0;
}
