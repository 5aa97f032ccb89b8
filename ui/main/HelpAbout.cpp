#include "FrmMain_Unit1.h"

#include "About_Unit1.h"

// Filled in with Help and About.
void TMainForm::helpFsbClick(TObject*) {}
void TMainForm::aboutFsbClick(TObject*) { AboutForm->ShowModal(); }
