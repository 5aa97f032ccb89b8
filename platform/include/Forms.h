// Forms, the application object and window messages.
#pragma once

#include "Controls.h"
#include "SysUtils.h"
#include "Windows.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class TApplication;
class TApplicationPeer;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Handler names a layout may refer to, mapped to the form's methods.
struct TEventBindings {
    std::map<std::string, TNotifyEvent> Notify;
    std::map<std::string, TMouseEvent> Mouse;
    std::map<std::string, TMouseMoveEvent> MouseMove;
};

// A form's method as a handler its layout can name.
template <class F> TNotifyEvent Method(F* form, void (F::*m)(TObject*)) {
    return [form, m](TObject* Sender) { (form->*m)(Sender); };
}
template <class F>
TMouseEvent Method(F* form, void (F::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
    return [form, m](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        (form->*m)(Sender, Button, Shift, X, Y);
    };
}
template <class F> TMouseMoveEvent Method(F* form, void (F::*m)(TObject*, TShiftState, int, int)) {
    return [form, m](TObject* Sender, TShiftState Shift, int X, int Y) {
        (form->*m)(Sender, Shift, X, Y);
    };
}

enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public TComponent {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int value);
    void SetTop(int value);
    void SetHeight(int value);
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    bool Visible() const;
    const std::string& Caption() const { return FCaption; }

    HWND Handle() const;
    static TForm* FromHandle(HWND handle);

    void Show();
    void Hide();
    // Closing the main form ends the application; closing a modal form ends its showing.
    void Close();
    TModalResult ShowModal();
    // Hands the move that the mouse press being handled begins to the window system; false
    // where it refuses (no window manager, or one that does not move windows for programs),
    // and the program moves the window itself.
    bool StartSystemMove();
    // Tests put a stand-in for the window system here: when set, StartSystemMove() calls it
    // instead, and returns what it returns.
    inline static std::function<bool(TForm& form)> StartSystemMoveSeam;

    // Every message posted to the form's window arrives here; the base handles none.
    virtual void Dispatch(TMessage& Message);
    // Queues a message for the form; it is dispatched when the event loop next runs.
    void PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // Queues `call` to run on the form's thread, in order with the form's other messages.
    // Safe from any thread while the form lives; a call still queued when it goes never runs.
    void PostCall(std::function<void()> call);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    // Runs OnCreate; the application calls it once the constructor has finished.
    void DoCreate();

protected:
    // Creates the controls that the layout resource `name` describes, binding the handler names
    // it mentions through `events`. A layout that cannot be read is a start-up failure.
    void LoadLayout(const std::string& name, const TEventBindings& events);

    template <class T> void Bind(T*& field, const std::string& name) {
        field = dynamic_cast<T*>(FindComponent(name));
        if (!field)
            ThrowMissing(name);
    }

private:
    friend class TFormWidget;
    friend struct TQtHandles;
    friend class TApplication;
    [[noreturn]] static void ThrowMissing(const std::string& name);
    void ApplyProperties(const void* json, const TEventBindings& events);
    void DoShow();

    std::unique_ptr<class TFormWidget> FWidget;
    std::string FCaption;
    bool FCenterOnFirstShow = false;
    bool FCenterOverMainForm = false;
    bool FShownOnce = false;
    TModalResult FModalResult = TModalResult::mrNone;
};

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The running executable's full path, as bytes.
    std::string ExeName() const;
    // The file name of the executable cut at its first full stop, every letter after the
    // first in lower case.
    std::string Title() const;

    void Initialize();
    template <class T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        FormCreated(form);
    }
    void Run();
    // Dispatches every event already waiting, then returns.
    void ProcessMessages();
    // Waits until an event comes, if none is waiting, and dispatches what is waiting.
    void HandleMessage();
    int MessageBox(const char* Text, const char* Caption, UINT Flags);
    void ShowException(const Exception* E);
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void Minimize();
    TForm* MainForm() const { return FMainForm; }

    // Tests put a stand-in for the user here: when set, MessageBox() (and so ShowException and
    // MessageDlg) calls it instead of showing a box, and returns what it returns.
    std::function<int(const std::string& text, const std::string& caption, UINT flags)>
        MessageBoxSeam;

private:
    void FormCreated(TForm* form);

    std::unique_ptr<TApplicationPeer> FQtApp;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

extern TApplication* Application;

// The title an application gets from its executable's path: the file name cut at its first
// full stop, every letter after the first in lower case.
std::string DefaultTitle(const std::string& exeName);

// Whether the window system keeps a window above the others when asked (X11 does; Wayland has
// no such request, and a window asking for it stays where it is).
bool CanStayOnTop();
// Tests put a stand-in for the window system here: when set, CanStayOnTop() returns its answer.
inline std::function<bool()> CanStayOnTopSeam;

// The text the exception box shows for a message.
std::string ExceptionText(std::string message);
