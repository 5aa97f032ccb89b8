// The drop batch: names appended as rows in the order given, each digested, its outcome in the
// status cells. A folder's walk is a drop whose names come while it runs (FolderBatch.cpp).
#pragma once

#include "FrmMain_Unit1.h"

#include <string>
#include <vector>

class TDropBatch : public digestcore::Batch {
public:
    // The names are digested in the algorithm checked as the batch is made.
    TDropBatch(TMainForm& form, std::vector<std::string> names)
        : FForm(form), FNames(std::move(names)), FAlgorithm(form.DigestAlgorithm()) {}
    std::size_t Count() const override { return FNames.size(); }
    const std::string& Path(std::size_t index) const override { return FNames[index]; }
    // The drop's size, unless a failure emptied the cell for the rest of the drop.
    void Show() override;
    // A name no file can have is kept as a row of a file that was not digested.
    bool Begin(std::size_t index) override;
    digestcore::Algorithms DigestKinds(std::size_t) const override { return FAlgorithm; }
    bool Stands(std::size_t) const override { return TMainForm::RowStands(FRow); }
    // Nothing is reported for a name whose row is gone.
    void Finish(std::size_t, const char* digest) override;
    void End(std::size_t unreached) override;

protected:
    TMainForm& FForm;
    std::vector<std::string> FNames;
    bool FFailed = false; // a name could not be read: the middle cell stays empty

private:
    void Report(const char* digest);

    digestcore::Algorithm FAlgorithm;
    std::weak_ptr<TListItem> FRow;
};
