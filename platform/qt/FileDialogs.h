// What the Open and Save dialogs share. Platform-internal.
#pragma once

#include <QStringList>
#include <string>

// "Any Files(*.*)|*.*" -> {"Any Files(*.*) (*)"}: the layouts' description|pattern pairs as Qt
// name filters. "*.*" means every file, as it does on the platform the filters come from.
QStringList ToNameFilters(const std::string& filter);
