// The home-made title bar: dragging, the three title buttons and the "On Top" switch.
#include "FrmMain_Unit1.h"

namespace {

constexpr int FullHeight = 298;
constexpr int RolledUpHeight = 24;

const char* const OnTopUnavailableHint = "Wayland does not let a program keep its window on top";

} // namespace

// A press of any button on the strip or the title starts a drag. The window system is asked to
// carry the move out, since a window may not be able to place itself (Wayland, and X11 programs
// under a Wayland compositor); only where it refuses does the window follow the pointer itself.
void TMainForm::titleImgMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    FDragging = true;
    FDragX = X;
    FDragY = Y;
    if (StartSystemMove())
        FDragging = false;
}

// The pressed control moves with the window, so X - FDragX is the pointer's travel since the
// window last moved: the pressed point stays under the pointer.
void TMainForm::titleImgMouseMove(TObject*, TShiftState, int X, int Y) {
    if (!FDragging)
        return;
    SetLeft(Left() + X - FDragX);
    SetTop(Top() + Y - FDragY);
}

void TMainForm::titleImgMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    FDragging = false;
}

// The title drags exactly as the strip does, with the same state.
void TMainForm::titleLbMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
    titleImgMouseDown(Sender, Button, Shift, X, Y);
}

void TMainForm::titleLbMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    titleImgMouseMove(Sender, Shift, X, Y);
}

void TMainForm::titleLbMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y) {
    titleImgMouseUp(Sender, Button, Shift, X, Y);
}

void TMainForm::sbCloseClick(TObject*) {
    Application->Terminate();
}

void TMainForm::sbMinClick(TObject*) {
    Application->Minimize();
}

// Back down to the fixed full height, not to a remembered one.
void TMainForm::sbScrollClick(TObject*) {
    if (!FRolledUp) {
        SetHeight(RolledUpHeight);
        sbScroll->SetCaption("6");
        sbScroll->SetHint("Show All");
    } else {
        SetHeight(FullHeight);
        sbScroll->SetCaption("5");
        sbScroll->SetHint("Scroll Window");
    }
    FRolledUp = !FRolledUp;
}

// Where the window system cannot keep a window above the others, the switch would tick and do
// nothing: it is offered disabled, its hint saying why.
void TMainForm::OfferStayOnTop() {
    if (CanStayOnTop())
        return;
    ontopFcb->SetEnabled(false);
    ontopFcb->SetHint(OnTopUnavailableHint);
}

// The check box has its new state already when it reports the click.
void TMainForm::ontopFcbClick(TObject*) {
    SetStayOnTop(MainForm, ontopFcb->Checked());
}

void TMainForm::SetStayOnTop(TForm* form, bool onTop) {
    SetWindowPos(form->Handle(), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}
