// A fresh application object with the two windows, created as start-up creates them.
#pragma once

#include "About_Unit1.h"
#include "FrmMain_Unit1.h"

#include <gtest/gtest.h>
#include <memory>

class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>(argc, argv);
        app->CreateForm(MainForm);
        app->CreateForm(AboutForm);
        form = MainForm;
    }
    void TearDown() override {
        app.reset();
        MainForm = nullptr;
        AboutForm = nullptr;
    }
    // Shows the window as Run() would, without entering the loop.
    void ShowMain() { form->Show(); }

    int argc = 1;
    char arg0[8] = "korvane";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<TApplication> app;
    TMainForm* form = nullptr;
};
