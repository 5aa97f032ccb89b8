#include "FrmMain_Unit1.h"

// Filled in with the window frame.
void TMainForm::titleImgMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::titleImgMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::titleImgMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::titleLbMouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::titleLbMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::titleLbMouseUp(TObject*, TMouseButton, TShiftState, int, int) {}
void TMainForm::sbCloseClick(TObject*) { Application->Terminate(); }
void TMainForm::sbMinClick(TObject*) { Application->Minimize(); }
void TMainForm::sbScrollClick(TObject*) {}
void TMainForm::ontopFcbClick(TObject*) {}
void TMainForm::SetStayOnTop(TForm*, bool) {}
