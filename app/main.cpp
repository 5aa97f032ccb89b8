// Process entry: one copy per executable file, the two windows, the message loop.
#include "About_Unit1.h"
#include "FrmMain_Unit1.h"
#include "Windows.h"

#include <cstdlib>

namespace {

const char* const AlreadyRunningText = "Korvane 已经在运行中";
const char* const AlreadyRunningCaption = "注意";

int WinMain() {
    try {
        const std::string exeName = Application->ExeName();
        HANDLE mutex = CreateMutexA(nullptr, TRUE, exeName.c_str());
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            Application->MessageBox(AlreadyRunningText, AlreadyRunningCaption,
                                    MB_OK | MB_ICONINFORMATION);
            ReleaseMutex(mutex);
            std::exit(0);
        }
        Application->Initialize();
        Application->CreateForm(MainForm);
        Application->CreateForm(AboutForm);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
    } catch (...) {
        const Exception e("");
        Application->ShowException(&e);
    }
    return 0;
}

} // namespace

// Arguments are not read: files come in through the Open dialog and drops only.
int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return WinMain();
}
