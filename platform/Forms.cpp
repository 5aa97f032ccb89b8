#include "Forms.h"

#include "qt/Convert.h"
#include "qt/FormWidget.h"
#include "qt/Guard.h"
#include "qt/Handles.h"
#include "qt/Owner.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QWindow>
#include <algorithm>

QEvent::Type MessageEvent::Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
}

QEvent::Type CallEvent::Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
}

MessageEvent::~MessageEvent() {
    if (!Dispatched && Message.Msg == WM_DROPFILES)
        DragFinish(reinterpret_cast<HDROP>(Message.WParam));
}

TFormWidget::TFormWidget(TForm* form)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), FForm(form) {
    setPalette(FixedPalette());
    FNextFrame.setSingleShot(true);
    QObject::connect(&FNextFrame, &QTimer::timeout, this, [this] {
        PaintFrame();
        FLastPaint.restart();
    });
}

void TFormWidget::BeforeNextFrame(QObject* owner, std::function<void()> prepare) {
    FBeforeFrame.emplace_back(owner, std::move(prepare));
}

void TFormWidget::PaintFrame() {
    // Taken out first: what runs may ask for the frame after this one.
    auto prepares = std::exchange(FBeforeFrame, {});
    for (auto& [owner, prepare] : prepares)
        if (owner)
            prepare();
    QEvent paint(QEvent::UpdateRequest);
    QWidget::event(&paint);
}

bool TFormWidget::PaintNow() {
    if (FImmediate > 0 || !FLastPaint.isValid() || FLastPaint.elapsed() >= FrameMs) {
        FNextFrame.stop();
        FLastPaint.restart();
        return true;
    }
    if (!FNextFrame.isActive())
        FNextFrame.start(static_cast<int>(FrameMs - FLastPaint.elapsed()));
    return false;
}

bool TFormWidget::event(QEvent* e) {
    if (e->type() == QEvent::UpdateRequest) {
        if (PaintNow())
            PaintFrame();
        return true;
    }
    if (e->type() == CallEvent::Kind()) {
        Guarded(static_cast<CallEvent*>(e)->Call);
        return true;
    }
    if (e->type() == MessageEvent::Kind()) {
        auto* message = static_cast<MessageEvent*>(e);
        message->Dispatched = true;
        Guarded([&] { FForm->Dispatch(message->Message); });
        return true;
    }
    return QWidget::event(e);
}

void TFormWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(FForm->Components(i)); c && c->AlignClient)
            c->SetBounds(0, 0, width(), height());
}

void TFormWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    Guarded([&] { FForm->Close(); });
}

void TFormWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (AcceptFiles && e->mimeData()->hasFormat("text/uri-list"))
        e->acceptProposedAction();
}

void TFormWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (AcceptFiles && e->mimeData()->hasFormat("text/uri-list"))
        e->acceptProposedAction();
}

// The drop is queued as a message, not handled here: a drop made while a batch runs waits for
// that batch's next dispatch, and the file manager is not kept waiting for the digests.
void TFormWidget::dropEvent(QDropEvent* e) {
    if (!AcceptFiles)
        return;
    HDROP drop = NewDropFromUriList(e->mimeData()->data("text/uri-list"));
    if (!drop)
        return;
    e->acceptProposedAction();
    FForm->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

TForm::TForm(TComponent* AOwner)
    : TComponent(AOwner), FWidget(std::make_unique<TFormWidget>(this)) {}

TForm::~TForm() {
    // Controls own widgets that are children of the form's window: they go first.
    DestroyComponents();
    FWidget.reset();
}

int TForm::Left() const {
    return FWidget->x();
}
int TForm::Top() const {
    return FWidget->y();
}
int TForm::Width() const {
    return FWidget->width();
}
int TForm::Height() const {
    return FWidget->height();
}
void TForm::SetLeft(int value) {
    FWidget->move(value, FWidget->y());
}
void TForm::SetTop(int value) {
    FWidget->move(FWidget->x(), value);
}
void TForm::SetHeight(int value) {
    FixFormSize(FWidget.get(), QSize(FWidget->width(), value));
}

// With a scale factor Qt also hints a resize step of one logical pixel in device pixels (two at
// 1.5 or 1.75), counted from the base size, 0 when none is set; a window manager that keeps to
// the steps takes an odd size one device pixel down. The size itself as the base is a whole
// number of steps (none) from the size, at any scale. The base goes first so that the hints sent
// with the new size already hold it.
void FixFormSize(QWidget* window, QSize size) {
    window->setBaseSize(size);
    window->setFixedSize(size);
}
bool TForm::Visible() const {
    return FWidget->isVisible();
}

HWND TForm::Handle() const {
    return reinterpret_cast<HWND>(const_cast<TForm*>(this));
}

TForm* TForm::FromHandle(HWND handle) {
    return reinterpret_cast<TForm*>(handle);
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

void TForm::DoShow() {
    if (OnShow)
        Guarded([&] { OnShow(this); });
    if (FShownOnce)
        return;
    FShownOnce = true;
    if (FCenterOnFirstShow) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        FWidget->move(screen.x() + (screen.width() - Width()) / 2,
                      screen.y() + (screen.height() - Height()) / 2);
    } else if (FCenterOverMainForm && Application->MainForm()) {
        const TForm* main = Application->MainForm();
        FWidget->move(std::max(0, main->Left() + (main->Width() - Width()) / 2),
                      std::max(0, main->Top() + (main->Height() - Height()) / 2));
    }
}

void TForm::Show() {
    DoShow();
    FWidget->show();
}

void TForm::Hide() {
    FWidget->hide();
}

void TForm::Close() {
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    FWidget->hide();
    if (FWidget->ModalLoop)
        FWidget->ModalLoop->exit();
}

TModalResult TForm::ShowModal() {
    FModalResult = TModalResult::mrNone;
    FWidget->setWindowModality(Qt::ApplicationModal);
    BelongToMainForm(FWidget.get());
    Show();
    QEventLoop loop;
    FWidget->ModalLoop = &loop;
    loop.exec();
    FWidget->ModalLoop = nullptr;
    FWidget->hide();
    FWidget->setWindowModality(Qt::NonModal);
    if (FModalResult == TModalResult::mrNone)
        FModalResult = TModalResult::mrCancel;
    return FModalResult;
}

bool TForm::StartSystemMove() {
    if (StartSystemMoveSeam)
        return StartSystemMoveSeam(*this);
    QWindow* window = FWidget->windowHandle();
    return window && window->startSystemMove();
}

bool CanStayOnTop() {
    if (CanStayOnTopSeam)
        return CanStayOnTopSeam();
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void TForm::Dispatch(TMessage& Message) {
    // Nobody took the drop: its names are released all the same.
    if (Message.Msg == WM_DROPFILES)
        DragFinish(reinterpret_cast<HDROP>(Message.WParam));
}

void TForm::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    QCoreApplication::postEvent(FWidget.get(), new MessageEvent(TMessage{msg, wParam, lParam, 0}));
}

void TForm::PostCall(std::function<void()> call) {
    QCoreApplication::postEvent(FWidget.get(), new CallEvent(std::move(call)));
}

void TForm::ThrowMissing(const std::string& name) {
    throw Exception("The layout has no component " + name);
}
