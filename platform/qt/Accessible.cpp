#include "Accessible.h"

#include "Bridge.h"
#include "Convert.h"
#include "ExtCtrls.h"
#include "FlatControls.h"
#include "FormWidget.h"
#include "StdCtrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace {

// The gauge as a progress bar whose value is the number it shows.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    GaugeAccessible(QWidget* widget, const TFlatGauge* gauge)
        : QAccessibleWidget(widget, QAccessible::ProgressBar), FGauge(gauge) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(FGauge->Progress()) + " %";
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return FGauge->Progress(); }
    // The user reads the gauge; only the program moves it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return FGauge->MaxValue; }
    QVariant minimumValue() const override { return FGauge->MinValue; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const TFlatGauge* FGauge;
};

// Shapes and pictures are frames and artwork: one without a name of its own is left out of what
// a screen reader walks through, as a decorative image is.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (text(QAccessible::Name).isEmpty())
            s.invisible = true;
        return s;
    }
};

// A label reads as the text it shows. One that shows the hand pointer and reacts to a press (the
// About box's mail link) is a link: its hint says where it leads, and pressing it is its action.
// Asked at every question: Qt may make the interface while the layout is still giving the
// label its cursor and handlers.
class LabelAccessible : public QAccessibleWidget {
public:
    LabelAccessible(QWidget* widget, TLabel* label)
        : QAccessibleWidget(widget, QAccessible::StaticText), FLabel(label) {}

    QAccessible::Role role() const override {
        return IsLink() ? QAccessible::Link : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return ToQString(FLabel->Hint());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return IsLink() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (IsLink() && name == pressAction())
            FLabel->DoMouseDown(TMouseButton::mbLeft, {}, 0, 0);
    }

private:
    bool IsLink() const {
        return FLabel->OnMouseDown && widget()->cursor().shape() == Qt::PointingHandCursor;
    }
    TLabel* FLabel;
};

QAccessibleInterface* ControlAccessible(const QString&, QObject* object) {
    // A form is a window of its own, named by its title.
    if (auto* form = dynamic_cast<TFormWidget*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    auto* bridge = dynamic_cast<ControlBridge*>(object);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!bridge || !widget)
        return nullptr;
    TControl* control = bridge->BridgedControl();
    if (auto* gauge = dynamic_cast<TFlatGauge*>(control))
        return new GaugeAccessible(widget, gauge);
    if (dynamic_cast<TImage*>(control) || dynamic_cast<TShape*>(control))
        return new DecorationAccessible(widget, QAccessible::Graphic);
    if (dynamic_cast<TBevel*>(control))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    if (auto* label = dynamic_cast<TLabel*>(control))
        return new LabelAccessible(widget, label);
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(ControlAccessible);
}

void AnnounceValue(QObject* widget, int value) {
    if (AnnounceValueSeam) {
        AnnounceValueSeam(widget, value);
        return;
    }
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}
