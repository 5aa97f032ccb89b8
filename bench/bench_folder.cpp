// A folder digested whole (korvane -r) against `find DIR -type f -print0 | xargs -0 md5sum` over
// the same folder in the same run: the walk and the batch together, from the message that asks
// for the folder until the batch is done.
//   bench_folder [--folder DIR] [--folders N] [--files N] [--size BYTES] [--reps N]
// The files (by default 100,000 of 4 KiB under 1,000 sub-folders) are made once and kept.
#include "BenchFiles.h"
#include "BenchWindow.h"
#include "CheckLists.h"
#include "FrmMain_Unit1.h"

#include <QApplication>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

struct Options {
    std::string folder = "/tmp/korvane-bench/tree";
    int folders = 1000;
    int files = 100000;
    size_t size = 4096;
    int reps = 3;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--folder")
            o.folder = next();
        else if (a == "--folders")
            o.folders = std::atoi(next().c_str());
        else if (a == "--files")
            o.files = std::atoi(next().c_str());
        else if (a == "--size")
            o.size = static_cast<size_t>(std::atoll(next().c_str()));
        else if (a == "--reps")
            o.reps = std::atoi(next().c_str());
    }
    return o;
}

// The tree: `files` files spread evenly over `folders` sub-folders.
void MakeTree(const Options& o) {
    for (int f = 0; f < o.folders; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/d%04d", f);
        bench::MakeFiles(o.folder + name, o.files / o.folders, o.size);
    }
}

bench::Took FindMd5sumMs(const std::string& folder) {
    const std::string command =
        "find '" + folder + "' -type f -print0 | xargs -0 md5sum >/dev/null";
    char* args[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(command.c_str()), nullptr};
    const double start = bench::NowMs();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, args, environ) != 0) {
        std::perror("sh");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return {bench::NowMs() - start, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// The folder asked for on a fresh main window, as a start with -r asks; until its batch ends.
bench::Took FolderBatchMs(const Options& o) {
    TMainForm* form = bench::ShownForm();
    PostDigestFolders(form, {o.folder});
    const double start = bench::NowMs(), cpuStart = bench::ProcessCpuMs();
    QCoreApplication::processEvents();
    const bench::Took took{bench::NowMs() - start, bench::ProcessCpuMs() - cpuStart};
    const int expected = o.files / o.folders * o.folders;
    if (form->checkLv->Items()->Count() != expected || form->Label3->Caption() != "Completed") {
        std::fprintf(stderr, "the folder batch did not run to its end: %d rows, \"%s\"\n",
                     form->checkLv->Items()->Count(), form->Label3->Caption().c_str());
        std::exit(1);
    }
    delete form;
    return took;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    MakeTree(o);
    FindMd5sumMs(o.folder); // warms the page cache
    std::vector<bench::Took> peer, ours;
    for (int r = 0; r < o.reps; ++r) {
        // Alternated so that a busy moment of the machine does not fall on one side only.
        if (r % 2 == 0) {
            peer.push_back(FindMd5sumMs(o.folder));
            ours.push_back(FolderBatchMs(o));
        } else {
            ours.push_back(FolderBatchMs(o));
            peer.push_back(FindMd5sumMs(o.folder));
        }
    }
    const double p = bench::Median(peer, &bench::Took::wall);
    const double k = bench::Median(ours, &bench::Took::wall);
    const double pc = bench::Median(peer, &bench::Took::cpu);
    const double kc = bench::Median(ours, &bench::Took::cpu);
    std::printf("%d files of %zu bytes under %d folders  wall: find|xargs md5sum %8.1f ms  "
                "folder batch %8.1f ms  ratio %5.3f\n",
                o.files / o.folders * o.folders, o.size, o.folders, p, k, k / p);
    std::printf("%d files of %zu bytes under %d folders  cpu:  find|xargs md5sum %8.1f ms  "
                "folder batch %8.1f ms  ratio %5.3f\n",
                o.files / o.folders * o.folders, o.size, o.folders, pc, kc, kc / pc);
    return 0;
}
