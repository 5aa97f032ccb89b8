// Forms made in code: no layout, none of the program's windows. A platform control is tested on
// a form that holds it alone, as the platform layer gives it, so a fault shows in the control's
// own test rather than somewhere in the main window's.
#pragma once

#include "Forms.h"
#include "qt/Handles.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// An application object with one empty form.
class BareFormTest : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>(argc, argv);
        form = new TForm(app.get());
    }
    void TearDown() override { app.reset(); }

    void ShowSized(int width, int height) {
        QtWidget(form)->resize(width, height);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(form)));
    }

    int argc = 1;
    char arg0[8] = "korvane";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
};

// The form with one control on it.
template <class Control> class BareControlTest : public BareFormTest {
protected:
    void SetUp() override {
        BareFormTest::SetUp();
        control = new Control(form);
        SetQtParent(control, QtWidget(form));
    }

    // Gives the control its place, sizes the form around it and shows the form.
    void ShowAt(int left, int top, int width, int height) {
        control->SetBounds(left, top, width, height);
        ShowSized(left + width + 10, top + height + 10);
    }

    Control* control = nullptr;
};
