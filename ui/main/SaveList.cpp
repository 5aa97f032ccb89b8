#include "FrmMain_Unit1.h"

// Filled in with saving the digest list.
void TMainForm::saveFsbClick(TObject*) {}
void TMainForm::nSaveMD5ValueClick(TObject* Sender) { saveFsbClick(Sender); }
