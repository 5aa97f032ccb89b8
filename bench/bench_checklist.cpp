// The checklist at 100,000 rows: memory per row, the cost of one more row and its dispatch
// against the same at an empty list (the peer: nothing may grow with the rows), jumps through
// the list and Clear All.
//   bench_checklist [--shown] [--rows N]
#include "BenchFiles.h"
#include "FrmMain_Unit1.h"
#include "qt/Handles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// The remainder picks the folder: 12345 gives folder345/file012345.bin. Up to 999999 the padding
// keeps each path at 64 bytes, so captions don't skew the cost per row.
std::string Caption(int i) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "/home/user/Documents/projects/checklist/folder%03d/file%06d.bin", i % 1000, i);
    return text;
}

const std::string Digest = "0123456789abcdef0123456789abcdef";

// What a batch does per row, with the dispatch that DigestFile makes; per row in ms.
double AppendWithDispatchMs(TMainForm* form, int count, int from) {
    const double start = bench::NowMs();
    for (int i = 0; i < count; ++i) {
        // The row goes in before the dispatch and its digest after it, so the events handled here
        // meet a row with a caption only. Updates queued by the digest and the last label texts
        // wait for the next pass.
        TListItem* item = form->checkLv->Items()->Add();
        item->SetCaption(Caption(from + i));
        form->Label3->SetCaption("Calculating...");
        QCoreApplication::processEvents();
        item->SubItems.Add(Digest);
        form->Label1->SetCaption("Sum is " + IntToStr(form->checkLv->Items()->Count()) + " Files");
        form->Label3->SetCaption("Completed");
    }
    return (bench::NowMs() - start) / count;
}

// Jumps to `steps` places and renders the list there each time; the slowest and the mean jump
// in ms.
std::pair<double, double> ScrollMs(TMainForm* form, int steps) {
    auto* view = static_cast<QAbstractItemView*>(QtWidget(form->checkLv));
    QScrollBar* bar = view->verticalScrollBar();
    // The fixed seed repeats the same sequence of jumps in each run with the same scroll range.
    std::mt19937 random(7);
    double worst = 0, total = 0;
    for (int i = 0; i < steps; ++i) {
        const double start = bench::NowMs();
        // Adding 1 makes the very bottom reachable; with a maximum of 0 the remainder is 0 and the
        // list stays at its top.
        bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
        QCoreApplication::processEvents();
        // Grabbing paints the viewport at once, so the time includes rendering even if the
        // dispatch painted nothing.
        view->viewport()->grab();
        const double took = bench::NowMs() - start;
        worst = std::max(worst, took);
        total += took;
    }
    return {worst, total / steps};
}

} // namespace

int main(int argc, char** argv) {
    bool shown = false;
    int rows = 100000;
    for (int i = 1; i < argc; ++i) {
        // A trailing --rows without a number is ignored and the default stays.
        if (std::string(argv[i]) == "--shown")
            shown = true;
        else if (std::string(argv[i]) == "--rows" && i + 1 < argc)
            rows = std::atoi(argv[++i]);
    }
    // Qt chooses its platform when the application object is constructed, so this has to come
    // first.
    if (!shown)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    auto* form = new TMainForm(&application);
    form->DoCreate();
    form->Show();
    // Waits without spinning until the window is exposed, so that its first appearance isn't
    // timed.
    while (shown && !QtWidget(form)->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    const double atEmpty = AppendWithDispatchMs(form, 1000, 0);
    // Emptied before the memory reading below, so the fill starts again from no rows.
    form->checkLv->Items()->Clear();
    QCoreApplication::processEvents();

    const long long before = bench::ResidentBytes();
    double start = bench::NowMs();
    for (int i = 0; i < rows; ++i) {
        TListItem* item = form->checkLv->Items()->Add();
        item->SetCaption(Caption(i));
        item->SubItems.Add(Digest);
    }
    // One dispatch for the whole fill, inside both the time and the memory growth.
    QCoreApplication::processEvents();
    const double fillMs = bench::NowMs() - start;
    const long long after = bench::ResidentBytes();

    // Numbering continues after the fill: with 100,000 rows these are files 100000 to 100999, and
    // the jumps and Clear All then work on 101,000 rows.
    const double atFull = AppendWithDispatchMs(form, 1000, rows);
    const auto [scrollWorst, scrollMean] = ScrollMs(form, 200);

    start = bench::NowMs();
    form->nClearAllClick(form->nClearAll);
    QCoreApplication::processEvents();
    // The clock stops only once the emptied list has been drawn.
    QtWidget(form->checkLv)->grab();
    const double clearMs = bench::NowMs() - start;

    std::printf("%s, %d rows (captions of %zu bytes, digests of 32):\n",
                shown ? "shown" : "offscreen", rows, Caption(0).size());
    std::printf("  memory per row         %8.0f bytes\n", double(after - before) / rows);
    std::printf("  filling, no dispatch   %8.1f ms (%.4f ms/row)\n", fillMs, fillMs / rows);
    std::printf("  row + dispatch, empty  %8.4f ms/row\n", atEmpty);
    std::printf("  row + dispatch, full   %8.4f ms/row  (full/empty %.2f)\n", atFull,
                atFull / atEmpty);
    std::printf("  jump and render        %8.2f ms at worst, %.2f ms on average, of 200 jumps\n",
                scrollWorst, scrollMean);
    std::printf("  Clear All and render   %8.1f ms\n", clearMs);
    delete form;
    return 0;
}
