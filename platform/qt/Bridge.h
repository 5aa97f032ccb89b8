// Forwards a Qt widget's mouse events to the control that owns it. One template serves every
// control, so each control class only chooses its Qt base and paints.
#pragma once

#include "Controls.h"
#include "Convert.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

// What every control's widget is besides its Qt class: the way back to its control, for those
// who meet the widget first (the accessibility layer).
class ControlBridge {
public:
    virtual ~ControlBridge() = default;
    virtual TControl* BridgedControl() const = 0;
};

template <class Base> class Bridged : public Base, public ControlBridge {
public:
    explicit Bridged(TControl* control) : Base(nullptr), FControl(control) {}
    TControl* BridgedControl() const override { return FControl; }

protected:
    TControl* Control() const { return FControl; }

    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (!FControl->DoMouseDown(ToMouseButton(e->button()),
                                   ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y()))
            Base::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (!FControl->DoMouseMove(ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y()))
            Base::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (!FControl->DoMouseUp(ToMouseButton(e->button()),
                                 ToShiftState(e->modifiers(), e->buttons()), p.x(), p.y()))
            Base::mouseReleaseEvent(e);
    }
    void enterEvent(QEnterEvent* e) override {
        Base::enterEvent(e);
        FControl->DoMouseEnter();
    }
    void leaveEvent(QEvent* e) override {
        Base::leaveEvent(e);
        FControl->DoMouseLeave();
    }

private:
    TControl* FControl;
};
