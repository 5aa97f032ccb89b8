#include "Classes.h"

#include <QCollator>
#include <QString>
#include <algorithm>

// Names are bytes; the collator sees them as the user would read them, and names that
// are not valid UTF-8 still sort, by their readable part.
void TStringList::Sort() {
    if (FItems.size() < 2)
        return;
    QCollator collator;
    collator.setCaseSensitivity(CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(FItems.size());
    for (auto& s : FItems)
        keyed.emplace_back(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())),
                           std::move(s));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        FItems[i] = std::move(keyed[i].second);
}
