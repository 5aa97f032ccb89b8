// Checking a digest list against the coreutils checker of its algorithm (md5sum -c, sha256sum -c,
// sha512sum -c, b2sum -c) on the same list in the same run, and the memory a checked row costs
// beside a digested one.
//   bench_check [--shown] [--folder DIR] [--reps N] [--small N] [--large N] [--mixed N] [--huge N]
//               [--algorithm md5|sha256|sha512|blake2b]
//   bench_check --memory [--folder DIR] [--lines N]
// The main window is shown: with --shown on the X display (under Xvfb: run with xvfb-run),
// otherwise on Qt's offscreen platform. --huge N adds a set of N files of 1 GiB.
#include "BenchFiles.h"
#include "BenchWindow.h"
#include "CheckList.h"
#include "CheckLists.h"
#include "FrmMain_Unit1.h"
#include "HandOver.h"
#include "qt/Handles.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Options {
    bool shown = false;
    bool memory = false;
    std::string folder = "/tmp/korvane-bench";
    int reps = 5;
    int small = 10000;
    int large = 1000;
    int huge = 0;
    // Files from 1 KiB to 4 MiB (bench::MakeMixedFiles); none by default.
    int mixed = 0;
    int lines = 1000000;
    std::string algorithm = "md5";
};

// Each algorithm's checker, and the extension of the lists it writes: the list's name tells
// the window a 128-digit digest's algorithm, as a published list's name does.
struct Tool {
    const char* algorithm;
    const char* program;
    const char* extension;
};
constexpr Tool Tools[] = {{"md5", "md5sum", "md5"},
                          {"sha256", "sha256sum", "sha256"},
                          {"sha512", "sha512sum", "sha512"},
                          {"blake2b", "b2sum", "b2"}};

const Tool& ToolFor(const std::string& algorithm) {
    for (const Tool& tool : Tools)
        if (algorithm == tool.algorithm)
            return tool;
    std::fprintf(stderr, "unknown algorithm %s\n", algorithm.c_str());
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--shown")
            o.shown = true;
        else if (a == "--memory")
            o.memory = true;
        else if (a == "--folder")
            o.folder = next();
        else if (a == "--reps")
            o.reps = std::atoi(next().c_str());
        else if (a == "--small")
            o.small = std::atoi(next().c_str());
        else if (a == "--large")
            o.large = std::atoi(next().c_str());
        else if (a == "--huge")
            o.huge = std::atoi(next().c_str());
        else if (a == "--mixed")
            o.mixed = std::atoi(next().c_str());
        else if (a == "--algorithm")
            o.algorithm = next();
        else if (a == "--lines")
            o.lines = std::atoi(next().c_str());
    }
    return o;
}

using bench::Median;
using bench::ProcessCpuMs;
using bench::Took;

std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The checker's -c on the list, run in the list's folder as its relative names need; its output
// thrown away. Every file must pass.
Took ToolCheckMs(const Tool& tool, const std::string& list) {
    char* args[] = {const_cast<char*>(tool.program), const_cast<char*>("-c"),
                    const_cast<char*>(list.c_str()), nullptr};
    bool passed = false;
    const Took took = bench::RunTool(args, Folder(list), passed);
    if (!passed) {
        std::fprintf(stderr, "%s -c %s did not pass\n", tool.program, list.c_str());
        std::exit(1);
    }
    return took;
}

// A list of the files by their names in their folder, as the checker writes it; made once.
std::string MakeList(const Tool& tool, const std::vector<std::string>& paths) {
    const std::string name = std::string("check.") + tool.extension;
    const std::string list = Folder(paths.front()) + "/" + name;
    struct stat st {};
    if (::stat(list.c_str(), &st) == 0 && st.st_size > 0)
        return list;
    std::string command = "cd '" + Folder(list) + "' && " + tool.program + " f*.bin > " + name;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not write %s\n", list.c_str());
        std::exit(1);
    }
    return list;
}

// The list checked in a fresh main window, as the command line asks for it; from the dispatch
// of the message to the verdict.
Took CheckBatchMs(const std::string& list, std::size_t files) {
    TMainForm* form = bench::ShownForm();
    PostCheckLists(form, {list});
    const double start = bench::NowMs(), cpuStart = ProcessCpuMs();
    QCoreApplication::processEvents();
    const Took took{bench::NowMs() - start, ProcessCpuMs() - cpuStart};
    if (form->checkLv->Items()->Count() != static_cast<int>(files) ||
        form->Label3->Caption() != "All Passed") {
        std::fprintf(stderr, "the check did not pass whole: %d rows, \"%s\"\n",
                     form->checkLv->Items()->Count(), form->Label3->Caption().c_str());
        std::exit(1);
    }
    delete form;
    return took;
}

void RunTimes(const char* label, const std::vector<std::string>& paths, const Options& o) {
    const Tool& tool = ToolFor(o.algorithm);
    const std::string list = MakeList(tool, paths);
    ToolCheckMs(tool, list); // warms the page cache
    std::vector<double> mw, mc, cw, cc;
    for (int r = 0; r < o.reps; ++r) {
        // Alternated so that a busy moment of the machine does not fall on one side only.
        for (int k = 0; k < 2; ++k) {
            if ((r + k) % 2 == 0) {
                const Took t = ToolCheckMs(tool, list);
                mw.push_back(t.wall);
                mc.push_back(t.cpu);
            } else {
                const Took t = CheckBatchMs(list, paths.size());
                cw.push_back(t.wall);
                cc.push_back(t.cpu);
            }
        }
    }
    const char* where = o.shown ? "shown" : "offscreen";
    std::printf("%-7s %-14s %-9s %6zu files  wall: %s -c %8.1f ms  check %8.1f ms  ratio %5.3f\n",
                tool.algorithm, label, where, paths.size(), tool.program, Median(mw), Median(cw),
                Median(cw) / Median(mw));
    std::printf("%-7s %-14s %-9s %6zu files  cpu:  %s -c %8.1f ms  check %8.1f ms  ratio %5.3f\n",
                tool.algorithm, label, where, paths.size(), tool.program, Median(mc), Median(cc),
                Median(cc) / Median(mc));
    std::fflush(stdout);
}

// Bytes in use on the heap, large blocks the allocator maps on their own included: what the
// rows hold, without what the allocator keeps in reserve.
long long HeapInUse() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A list of `lines` lines naming `names` in turn, every one with `digest`.
std::string WriteList(const std::string& list, const std::vector<std::string>& names, int lines,
                      const char* digest) {
    FILE* f = std::fopen(list.c_str(), "wb");
    const std::size_t folder = list.rfind('/') + 1;
    for (int i = 0; i < lines; ++i)
        std::fprintf(f, "%s  %s\n", digest,
                     names[static_cast<std::size_t>(i) % names.size()].substr(folder).c_str());
    std::fclose(f);
    return list;
}

// `lines` rows for empty files (1,000 of them, named in turn), made by the drop batch from the
// names and by the check batch from a list of them, once all passing and once all failing; the
// heap each batch's rows take, per row.
void RunMemory(const Options& o) {
    const std::string folder = o.folder + "/empty";
    std::vector<std::string> names = bench::MakeFiles(folder, 1000, 0);
    const std::string list =
        WriteList(folder + "/million.md5", names, o.lines, "d41d8cd98f00b204e9800998ecf8427e");
    const std::string failing =
        WriteList(folder + "/failing.md5", names, o.lines, "00000000000000000000000000000000");
    std::vector<std::string> paths;
    for (int i = 0; i < o.lines; ++i)
        paths.push_back(names[static_cast<std::size_t>(i) % names.size()]);
    struct stat st {};
    ::stat(list.c_str(), &st);

    const long long beforeRead = HeapInUse();
    const digestcore::ListRead read = digestcore::ReadCheckList(list.c_str(), {});
    const long long listHeld = HeapInUse() - beforeRead;
    std::printf("list of %d lines: %lld bytes on disk, %lld bytes held once read (%zu MD5 lines)\n",
                o.lines, static_cast<long long>(st.st_size), listHeld, read.List.Count());

    const auto rowsOf = [&](const std::string& checked) {
        const bool check = !checked.empty();
        TMainForm* form = bench::ShownForm();
        const long long before = HeapInUse();
        const double start = bench::NowMs();
        if (check)
            PostCheckLists(form, {checked});
        else
            PostDroppedNames(form, paths);
        QCoreApplication::processEvents();
        const double took = bench::NowMs() - start;
        const long long held = HeapInUse() - before;
        const int rows = form->checkLv->Items()->Count();
        std::printf("%-13s %d rows in %.0f ms, heap %lld bytes: %.1f bytes per row (\"%s\")\n",
                    check ? "checked rows" : "digested rows", rows, took, held,
                    static_cast<double>(held) / rows, form->Label3->Caption().c_str());
        std::fflush(stdout);
        delete form;
        return static_cast<double>(held) / rows;
    };
    const double digested = rowsOf("");
    const double passed = rowsOf(list);
    const double failed = rowsOf(failing);
    std::printf("checked row / digested row: %.3f passed, %.3f failed\n", passed / digested,
                failed / digested);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (!o.shown)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    if (o.memory) {
        RunMemory(o);
        return 0;
    }
    if (o.small > 0)
        RunTimes("4 KiB files", bench::MakeFiles(o.folder + "/small", o.small, 4096), o);
    if (o.large > 0)
        RunTimes("1 MiB files", bench::MakeFiles(o.folder + "/large", o.large, 1 << 20), o);
    if (o.mixed > 0)
        RunTimes("mixed files", bench::MakeMixedFiles(o.folder + "/mixed", o.mixed), o);
    if (o.huge > 0)
        RunTimes("1 GiB files", bench::MakeFiles(o.folder + "/huge", o.huge, std::size_t{1} << 30),
                 o);
    return 0;
}
