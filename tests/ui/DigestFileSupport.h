// Helpers for the file digest tests: files in a temporary folder, independent digests, and a
// watcher that records every value the gauge takes.
#pragma once

#include "Descriptors.h"
#include "Files.h"
#include "Fixture.h"
#include "HangGuard.h"
#include "Md5Oracle.h"

#include <QObject>

#include <string>
#include <vector>

// A value the gauge took, and how far the routine had read the watched file then.
struct GaugeStep {
    long long position;
    int value;
    bool operator==(const GaugeStep&) const = default;
};

// Records every value the gauge takes, in order, painted or not. The routine reads the
// file in order through one descriptor, so that descriptor's offset at a change is the number
// of bytes read.
class GaugeWatcher {
public:
    GaugeWatcher(TFlatGauge* gauge, std::string watchedFile);
    ~GaugeWatcher();
    GaugeWatcher(const GaugeWatcher&) = delete;
    GaugeWatcher& operator=(const GaugeWatcher&) = delete;
    const std::vector<GaugeStep>& Steps() const { return FSteps; }
    std::vector<int> Values() const;

private:
    TFlatGauge* FGauge;
    std::string FWatchedFile;
    std::vector<GaugeStep> FSteps;
};

// The read offset of the descriptor this process holds open on `file` (a canonical path), or -1
// when it holds none.
long long OpenFileOffset(const std::string& file);
std::string Canonical(const std::string& path);
std::vector<int> Percentages(int from, int to);

class DigestFileTest : public MainFormTest {
protected:
    void SetUp() override;
    std::string PathOf(const std::string& name) const;
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    // Shows the window and lets it settle, as the user has it when a file is digested.
    void ShowSettled();

    TempFolder folder;
};
