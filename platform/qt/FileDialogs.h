// What the Open and Save dialogs share: Qt's own file dialog, the same on every desktop, with a
// component's settings mapped onto it. Platform-internal.
#pragma once

#include "Dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <string>
#include <vector>

// "Any Files(*.*)|*.*" -> {"Any Files(*.*) (*)"}: the layouts' description|pattern pairs as Qt
// name filters. "*.*" means every file, as it does on the platform the filters come from. The
// dialog shows the descriptions alone (see PrepareFileDialog).
QStringList ToNameFilters(const std::string& filter);

// "*.md5" -> "md5": the layouts give the default extension as a pattern. A pattern that stands
// for any extension gives none.
QString SuffixOf(const std::string& defaultExt);

// The window a file dialog belongs to: the main window.
QWidget* FileDialogOwner();

// False while the application is ending: no dialog comes up any more then.
bool MayShowFileDialog();

// Gives the dialog what both components set alike: modal for the
// whole application, the title, the filters shown as the layouts write them, where it starts,
// icons and types told by the files' names alone, and its size, fixed unless the options allow
// sizing, with columns that show their texts whole.
void PrepareFileDialog(QFileDialog& dialog, const TFileDialog& settings);

// Runs the prepared dialog. The process is left in the folder the user browsed to, accepted or
// not, as the platform's own dialog leaves it (the help file is looked for there). The chosen
// paths as the file system's bytes; none when the user cancelled.
std::vector<std::string> RunFileDialog(QFileDialog& dialog);

// The program keeps no settings, and Qt keeps none for it: what Qt's own parts would note
// between runs (the file dialogs' folders, history and column widths) is neither read nor
// written. Called once, before any dialog is made.
void KeepNoSettings();
