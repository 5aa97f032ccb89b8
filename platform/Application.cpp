#include "Forms.h"

#include "qt/Accessible.h"
#include "qt/Convert.h"
#include "qt/FileDialogs.h"
#include "qt/FormWidget.h"
#include "qt/Guard.h"
#include "qt/Hints.h"
#include "qt/Owner.h"
#include "qt/Peers.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <climits>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {

// Whether Run() is in the application's event loop. Telling Qt to quit outside it would make
// every later event loop of the thread (a modal box's) return at once, until the next Run().
bool RunningLoop = false;

// The layouts name Windows fonts; these are the closest faces a Debian desktop has.
void SubstituteFonts() {
    QFont::insertSubstitutions("MS Sans Serif", {"DejaVu Sans", "Liberation Sans"});
    QFont::insertSubstitutions("Verdana", {"DejaVu Sans"});
    QFont::insertSubstitutions("Monotype Corsiva", {"DejaVu Serif"});
    QFont::insertSubstitutions(QString::fromUtf8("宋体"), {"WenQuanYi Micro Hei"});
    QFont::insertSubstitutions(QString::fromUtf8("新宋体"), {"WenQuanYi Micro Hei Mono"});
}

QMessageBox::Icon IconOf(UINT flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The platform's message box: centred on the screen, wherever the window it belongs to stands.
class MessageBoxWindow : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The box takes its size while it is being shown; Qt would then centre it over the window
    // it belongs to.
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        const QScreen* screen = windowHandle() && windowHandle()->transientParent()
                                    ? windowHandle()->transientParent()->screen()
                                    : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        const QSize size = frameGeometry().size();
        move(area.x() + (area.width() - size.width()) / 2,
             area.y() + (area.height() - size.height()) / 2);
    }
};

} // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    // A test harness may have its Qt application already.
    if (!QCoreApplication::instance())
        FQtApp = std::make_unique<TApplicationPeer>(argc, argv);
    Application = this;
    // Ties the windows to the installed desktop entry (Wayland's app id, the task bar's icon).
    QGuiApplication::setDesktopFileName("korvane");
    QApplication::setQuitOnLastWindowClosed(false);
    SubstituteFonts();
    InstallAccessibility();
    KeepNoSettings();
}

TApplication::~TApplication() {
    DestroyComponents();
    ShutdownHints();
    FQtApp.reset();
    if (Application == this)
        Application = nullptr;
}

std::string TApplication::ExeName() const {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string TApplication::Title() const {
    return DefaultTitle(ExeName());
}

std::string DefaultTitle(const std::string& exeName) {
    std::string title = ExtractFileName(exeName);
    title = title.substr(0, title.find('.'));
    for (size_t i = 1; i < title.size(); ++i)
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    return title;
}

void TApplication::Initialize() {}

void TApplication::FormCreated(TForm* form) {
    if (!FMainForm)
        FMainForm = form;
    form->DoCreate();
}

void TApplication::Run() {
    if (FTerminated || !FMainForm)
        return;
    FMainForm->FWidget->setWindowTitle(ToQString(Title()));
    FMainForm->Show();
    RunningLoop = true;
    QApplication::exec();
    RunningLoop = false;
}

// Posted messages (a drop queued behind the one being handled) are sent explicitly: an event
// loop pass inside a handler delivers posted events only when something was posted since the
// pass outside it began.
void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The wait comes first: posted events sent before it could be the very ones waited for, and it
// would then wait for one more. Events posted before the handler that calls this began are not
// always taken by a pass inside it (see ProcessMessages), so they are sent after.
void TApplication::HandleMessage() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents();
}

int TApplication::MessageBox(const char* Text, const char* Caption, UINT Flags) {
    if (MessageBoxSeam)
        return MessageBoxSeam(Text, Caption, Flags);
    MessageBoxWindow box(IconOf(Flags), ToQString(Caption), ToQString(Text), QMessageBox::Ok);
    BelongToMainForm(&box);
    box.exec();
    return IDOK;
}

void TApplication::ShowException(const Exception* E) {
    MessageBox(ExceptionText(E->Message()).c_str(), Title().c_str(), MB_OK | MB_ICONERROR);
}

// A full stop is added unless the message is empty or already ends in one (or in a character
// that sorts before it, as most punctuation does).
std::string ExceptionText(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

void TApplication::Terminate() {
    FTerminated = true;
    if (RunningLoop)
        QCoreApplication::exit(0);
}

void TApplication::Minimize() {
    if (FMainForm)
        FMainForm->FWidget->showMinimized();
}
