/*
 * Lets a test tell how many bytes had been read when the gauge took each value. GaugeWatcher hooks
 * the gauge's OnChange and pairs every new value with the offset that /proc reports for the
 * watched file's open descriptor. That search compares paths, so a name must be in Canonical's
 * form to be found, and a file that is not open gives -1.
 */
#include "DigestFileSupport.h"
#include "qt/Handles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

namespace fs = std::filesystem;

GaugeWatcher::GaugeWatcher(TFlatGauge* gauge, std::string watchedFile)
    : FGauge(gauge), FWatchedFile(std::move(watchedFile)) {
    FGauge->OnChange = [this](TObject*) {
        FSteps.push_back({OpenFileOffset(FWatchedFile), FGauge->Progress()});
    };
}

GaugeWatcher::~GaugeWatcher() {
    // The handler holds this watcher's address, so it has to go before the watcher does, and the
    // gauge must outlive both.
    FGauge->OnChange = nullptr;
}

std::vector<int> GaugeWatcher::Values() const {
    std::vector<int> values;
    for (const GaugeStep& step : FSteps)
        values.push_back(step.value);
    return values;
}

long long OpenFileOffset(const std::string& file) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError).string() != file)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long offset = -1;
        // The entry is read word by word: the number after "pos:" is the offset.
        while (info >> key)
            if (key == "pos:" && info >> offset)
                return offset;
    }
    return -1;
}

std::string Canonical(const std::string& path) {
    // Throws when the path does not exist, so the file has to be written first.
    return fs::canonical(path).string();
}

std::vector<int> Percentages(int from, int to) {
    std::vector<int> values(static_cast<std::size_t>(to - from + 1));
    std::iota(values.begin(), values.end(), from);
    return values;
}

void DigestFileTest::SetUp() {
    MainFormTest::SetUp();
    ASSERT_TRUE(folder.IsValid());
}

std::string DigestFileTest::PathOf(const std::string& name) const {
    return folder.Path(name);
}

std::string DigestFileTest::WriteFile(const std::string& name, const std::string& bytes) const {
    return folder.Write(name, bytes);
}

void DigestFileTest::ShowSettled() {
    ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    QCoreApplication::processEvents();
}
