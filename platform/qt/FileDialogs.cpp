#include "FileDialogs.h"

#include "Convert.h"

QStringList ToNameFilters(const std::string& filter) {
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        if (pattern == "*.*")
            pattern = "*";
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters;
}
