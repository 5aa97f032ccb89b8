/*
 * Paints a flat button and a flat check box by hand over QAbstractButton, which supplies pressing,
 * checking and keyboard handling. Colours are read from the control at paint time, while
 * CaptionChanged copies the caption into the Qt button and the check state lives only there. Mouse
 * clicks, mnemonics and the shortcuts for default and cancel all end in Qt's clicked signal, and
 * so in DoClick.
 */
#include "FlatControls.h"

#include "qt/Bridge.h"
#include "qt/Handles.h"
#include "qt/Paint.h"

#include <QAbstractButton>
#include <QPainter>
#include <QShortcut>
#include <initializer_list>

namespace {

class FlatButtonWidget : public Bridged<QAbstractButton> {
public:
    explicit FlatButtonWidget(TFlatSpeedButton* button) : Bridged(button), FButton(button) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        const bool hot = underMouse();
        // Pressed comes before hot, since a button held down with the mouse is usually under the
        // pointer as well.
        const TColor face = isDown() ? FButton->ColorDown
                            : hot    ? FButton->ColorFocused
                                     : FButton->Color();
        p.fillRect(r, ToQColor(face));
        p.setPen(ToQColor(FButton->ColorBorder));
        // A one-pixel pen draws the right and bottom sides one pixel beyond the rectangle's size,
        // hence the -1: in a widget 20 pixels wide the border covers columns 0 to 19.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The edge is drawn inside the border, so it does not paint over the border's colour.
        const QRect inner = r.adjusted(1, 1, -1, -1);
        if (isDown())
            DrawEdge(p, inner, EdgeKind::Sunken, ToQColor(FButton->ColorHighLight),
                     ToQColor(FButton->ColorShadow));
        else if (hot)
            DrawEdge(p, inner, EdgeKind::Raised, ToQColor(FButton->ColorHighLight),
                     ToQColor(FButton->ColorShadow));
        p.setPen(ToQColor(FButton->Font().Color));
        p.setFont(font());
        p.drawText(isDown() ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextShowMnemonic,
                   text());
    }

private:
    TFlatSpeedButton* FButton;
};

class FlatCheckWidget : public Bridged<QAbstractButton> {
public:
    explicit FlatCheckWidget(TFlatCheckBox* box) : Bridged(box), FBox(box) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(FBox->Color()));
        // Disabled, the box takes the face of the control around it and every line goes grey,
        // as the classic desktop draws a control that does not answer.
        const bool on = isEnabled();
        const QColor grey = ToQColor(clBtnShadow);
        const int side = 11;
        // Centred vertically: at a height of 17 the box starts at row (17 - 11) / 2 = 3 and ends
        // at row 13, with three rows free above and below.
        const QRect box(1, (height() - side) / 2, side, side);
        // The order matters: a disabled box ignores the pointer, and a pressed one keeps ColorDown
        // while the pointer is over it.
        const TColor face = !on            ? FBox->Color()
                            : isDown()     ? FBox->ColorDown
                            : underMouse() ? FBox->ColorFocused
                                           : clWhite;
        p.fillRect(box, ToQColor(face));
        p.setPen(on ? ToQColor(FBox->ColorBorder) : grey);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (isChecked()) {
            p.setPen(QPen(on ? ToQColor(FBox->ColorCheck) : grey, 2));
            // The tick runs from (2, 5) down to (4, 8) and up to (8, 2) within the box. These
            // offsets suit a side of 11 and have to change with it.
            p.drawPolyline(QPolygon({box.topLeft() + QPoint(2, 5), box.topLeft() + QPoint(4, 8),
                                     box.topLeft() + QPoint(8, 2)}));
        }
        p.setPen(on ? ToQColor(FBox->Font().Color) : grey);
        p.setFont(font());
        // The text starts at column 16, clear of the box, which ends at column 11; the focus frame
        // below starts at column 14, just left of the text.
        p.drawText(rect().adjusted(side + 5, 0, 0, 0), Qt::AlignVCenter | Qt::TextShowMnemonic,
                   text());
        if (hasFocus()) {
            p.setPen(QPen(ToQColor(FBox->ColorBorder), 1, Qt::DotLine));
            p.drawRect(rect().adjusted(side + 3, 0, -1, -1));
        }
    }

private:
    TFlatCheckBox* FBox;
};

} // namespace

TFlatSpeedButton::TFlatSpeedButton(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new FlatButtonWidget(this);
    // Makes Qt repaint when the pointer enters or leaves; otherwise the hot face would appear or
    // vanish only with some later paint.
    w->setAttribute(Qt::WA_Hover);
    // A click leaves the keyboard focus where it was.
    w->setFocusPolicy(Qt::NoFocus);
    QObject::connect(w, &QAbstractButton::clicked, [this] { DoClick(); });
    SetQtWidget(this, w);
}

namespace {

// Each key of `keys` clicks `button` while its window is active; none of them once `on` is false.
void ClickOnKeys(QAbstractButton* button, const char* name, std::initializer_list<int> keys,
                 bool on) {
    // Shortcuts from an earlier call go first: two on the same key in one window are ambiguous to
    // Qt, and neither would click. Searching by name keeps the default and cancel keys of one
    // button independent of each other.
    for (QShortcut* old : button->findChildren<QShortcut*>(name, Qt::FindDirectChildrenOnly))
        delete old;
    if (!on)
        return;
    for (const int key : keys) {
        auto* shortcut = new QShortcut(
            QKeySequence(key), button, [button] { button->click(); }, Qt::WindowShortcut);
        shortcut->setObjectName(name);
    }
}

} // namespace

void TFlatSpeedButton::SetDefault(bool value) {
    // Qt tells the main Return key from the keypad's Enter, so both are needed.
    ClickOnKeys(static_cast<QAbstractButton*>(QtWidget(this)), "default",
                {Qt::Key_Return, Qt::Key_Enter}, value);
}

void TFlatSpeedButton::SetCancel(bool value) {
    ClickOnKeys(static_cast<QAbstractButton*>(QtWidget(this)), "cancel", {Qt::Key_Escape}, value);
}

void TFlatSpeedButton::CaptionChanged() {
    // Qt also takes the mnemonic from this text: with "&Open", Alt+O clicks the button where the
    // platform has mnemonics.
    static_cast<QAbstractButton*>(QtWidget(this))->setText(ToQString(Caption()));
}

TFlatCheckBox::TFlatCheckBox(TComponent* AOwner) : TControl(AOwner) {
    auto* w = new FlatCheckWidget(this);
    w->setAttribute(Qt::WA_Hover);
    w->setCheckable(true);
    w->setFocusPolicy(Qt::StrongFocus);
    // Qt toggles the box before it emits clicked, so a handler that reads Checked() gets the new
    // state.
    QObject::connect(w, &QAbstractButton::clicked, [this] { DoClick(); });
    SetQtWidget(this, w);
}

bool TFlatCheckBox::Checked() const {
    return static_cast<QAbstractButton*>(QtWidget(this))->isChecked();
}
// setChecked does not emit clicked, so setting the state from code does not run OnClick.
void TFlatCheckBox::SetChecked(bool value) {
    static_cast<QAbstractButton*>(QtWidget(this))->setChecked(value);
}

void TFlatCheckBox::CaptionChanged() {
    static_cast<QAbstractButton*>(QtWidget(this))->setText(ToQString(Caption()));
}
