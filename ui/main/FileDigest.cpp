#include "FrmMain_Unit1.h"

// Filled in with the file digest routine.
int TMainForm::DigestFile(const char*) { return -1; }
