#include "FrmMain_Unit1.h"

// Filled in with the open batch.
void TMainForm::openFsbClick(TObject*) {}
void TMainForm::nOpenFilesClick(TObject* Sender) { openFsbClick(Sender); }
