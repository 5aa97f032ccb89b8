// The About box: product name, version and a link for writing to the author.
#pragma once

#include "Buttons.h"
#include "ExtCtrls.h"
#include "FlatControls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TAboutForm : public TForm {
public:
    // Null until BindControls fills them. A control added here also needs its Bind call there,
    // under its layout name.
    TShape* Shape1 = nullptr;
    TImage* titleImg = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TLabel* Label1 = nullptr;
    TFlatSpeedButton* FlatSpeedButton1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TBevel* Bevel1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label5 = nullptr;

    explicit TAboutForm(TComponent* Owner);

    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void FlatSpeedButton1Click(TObject* Sender);
    void Label4MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Label4MouseEnter(TObject* Sender);
    void Label4MouseLeave(TObject* Sender);

private:
    // Pairs handlers with the names the layout load receives them under. The bindings hold this
    // object's address, so they are good only while the form lives.
    TEventBindings Events();
    // Fills the fields above, once the constructor has loaded the layout.
    void BindControls();
};

extern TAboutForm* AboutForm;
