// What the window benchmarks share: a fresh main window, shown and exposed, its first events
// handled.
#pragma once

#include "FrmMain_Unit1.h"
#include "qt/Handles.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace bench {

inline TMainForm* ShownForm() {
    auto* form = new TMainForm(Application);
    form->DoCreate();
    form->Show();
    QWidget* w = QtWidget(form);
    while (!w->windowHandle() || !w->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return form;
}

} // namespace bench
