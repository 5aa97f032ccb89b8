/*
 * Builds the About box from a named layout and answers its events. The constructor passes the
 * handlers, keyed by name, to the layout load and then binds the control pointers. From there the
 * handlers do the work: showing the box copies the main window's title picture, two buttons close
 * it, and a label opens a mail link and changes colour under the pointer.
 */
#include "About_Unit1.h"

#include "FrmMain_Unit1.h"

TAboutForm* AboutForm = nullptr;

// The control pointers are null until BindControls has run, and the handlers use them without a
// check, so both steps belong here.
TAboutForm::TAboutForm(TComponent* Owner) : TForm(Owner) {
    LoadLayout("AboutForm", Events());
    BindControls();
}

TEventBindings TAboutForm::Events() {
    TEventBindings e;
    e.Notify = {
        {"FormShow", Method(this, &TAboutForm::FormShow)},
        {"SpeedButton1Click", Method(this, &TAboutForm::SpeedButton1Click)},
        {"FlatSpeedButton1Click", Method(this, &TAboutForm::FlatSpeedButton1Click)},
        {"Label4MouseEnter", Method(this, &TAboutForm::Label4MouseEnter)},
        {"Label4MouseLeave", Method(this, &TAboutForm::Label4MouseLeave)},
    };
    e.Mouse = {{"Label4MouseDown", Method(this, &TAboutForm::Label4MouseDown)}};
    return e;
}

void TAboutForm::BindControls() {
    Bind(Shape1, "Shape1");
    Bind(titleImg, "titleImg");
    Bind(SpeedButton1, "SpeedButton1");
    Bind(Label1, "Label1");
    Bind(FlatSpeedButton1, "FlatSpeedButton1");
    Bind(Label2, "Label2");
    Bind(Label3, "Label3");
    Bind(Label4, "Label4");
    Bind(Bevel1, "Bevel1");
    Bind(Image1, "Image1");
    Bind(Label5, "Label5");
}

namespace {

const char* const MailLink = "mailto:team@korvane.example?subject=Suggestion to Korvane";

} // namespace

// The strip is copied at every showing, so the box shows whatever the main window shows now.
void TAboutForm::FormShow(TObject*) {
    // MainForm must exist, with its own titleImg bound, before this box is first shown.
    titleImg->Picture.Assign(MainForm->titleImg->Picture);
    titleImg->PictureChanged();
}

void TAboutForm::SpeedButton1Click(TObject*) {
    Close();
}

void TAboutForm::FlatSpeedButton1Click(TObject*) {
    Close();
}

// Any button writes to the author.
void TAboutForm::Label4MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // With a null verb Windows takes the default action for the link, which for mailto is the
    // user's mail program.
    ShellExecuteA(Handle(), nullptr, MailLink, nullptr, nullptr, SW_SHOWNORMAL);
}

void TAboutForm::Label4MouseEnter(TObject*) {
    Label4->SetFontColor(clBlue);
}

void TAboutForm::Label4MouseLeave(TObject*) {
    Label4->SetFontColor(clBlack);
}
