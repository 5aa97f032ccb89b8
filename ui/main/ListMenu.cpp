#include "FrmMain_Unit1.h"

// Filled in with list maintenance.
void TMainForm::PopupMenu1Popup(TObject*) {}
void TMainForm::nClearAllClick(TObject*) {}
void TMainForm::nClearSelectedClick(TObject*) {}
void TMainForm::nExitClick(TObject*) { Close(); }
