#include "StdCtrls.h"

#include "qt/Bridge.h"
#include "qt/FormWidget.h"
#include "qt/Handles.h"

#include <QLabel>

namespace {

// A label's text reaches the screen with its window's next frame: a batch rewrites the status
// cells for every file, and laying out and sizing a text that no frame would show costs more
// than a small file's digest. The caption itself changes at once; the widget takes the latest
// one right before the frame is painted, and at once while the window is not on screen.
class LabelWidget : public Bridged<QLabel> {
public:
    explicit LabelWidget(TLabel* label) : Bridged(label), FLabel(label) {
        setTextFormat(Qt::PlainText);
    }

    void ShowCaption() {
        auto* window = dynamic_cast<TFormWidget*>(this->window());
        if (!window || !isVisible()) {
            TakeCaption();
            return;
        }
        if (FAsked)
            return;
        FAsked = true;
        window->BeforeNextFrame(this, [this] { TakeCaption(); });
        // The frame is asked for through the window: an empty label has no area of its own.
        window->update(QRect(mapTo(window, QPoint()), size().expandedTo(QSize(1, 1))));
    }

private:
    void TakeCaption() {
        FAsked = false;
        setText(ToQString(FLabel->Caption()));
        FLabel->AdjustBounds();
    }

    TLabel* FLabel;
    bool FAsked = false;
};

} // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    SetQtWidget(this, new LabelWidget(this));
}

void TLabel::CaptionChanged() {
    static_cast<LabelWidget*>(QtWidget(this))->ShowCaption();
}

void TLabel::AdjustBounds() {
    if (AutoSize)
        QtWidget(this)->resize(QtWidget(this)->sizeHint());
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    QPalette p = QtWidget(this)->palette();
    p.setColor(QPalette::WindowText, ToQColor(Font().Color));
    QtWidget(this)->setPalette(p);
    CaptionChanged();
}
