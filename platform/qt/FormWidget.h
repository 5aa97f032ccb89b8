// The top-level Qt window behind a TForm. Platform-internal.
#pragma once

#include "Forms.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* form);
    TForm* Form() const { return FForm; }
    bool AcceptFiles = false;
    // The loop a modal showing of the form runs; null when the form is not shown modally.
    QEventLoop* ModalLoop = nullptr;

    // Deferred repaints of a window reach the screen at most once a frame: a batch changes the
    // status cells, the gauge and the list for every file and lets the event loop run once per
    // file, and a paint per file (with its round trip to the display server) would cost more
    // than a small file's digest. Repaints asked for at once (Repaint()) go through as they come.
    static constexpr int FrameMs = 16;
    // Runs `prepare` once, right before the window's next frame is painted, unless `owner` is
    // gone by then. The caller asks for that frame itself, by an update of its widget.
    void BeforeNextFrame(QObject* owner, std::function<void()> prepare);
    // Held while a control repaints at once.
    class ImmediatePaint {
    public:
        ImmediatePaint() { ++FImmediate; }
        ~ImmediatePaint() { --FImmediate; }
        ImmediatePaint(const ImmediatePaint&) = delete;
        ImmediatePaint& operator=(const ImmediatePaint&) = delete;
    };

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // False when a deferred repaint came too soon after the last and waits for the next frame.
    bool PaintNow();
    void PaintFrame();

    TForm* FForm;
    QElapsedTimer FLastPaint;
    QTimer FNextFrame;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> FBeforeFrame;
    inline static int FImmediate = 0;
};

// The event that carries a posted window message.
class MessageEvent : public QEvent {
public:
    static QEvent::Type Kind();
    explicit MessageEvent(const TMessage& m) : QEvent(Kind()), Message(m) {}
    // A drop still queued when its window goes (the program ended first) is released here.
    ~MessageEvent() override;
    TMessage Message;
    bool Dispatched = false;
};

// The event that carries a call posted to the form (TForm::PostCall).
class CallEvent : public QEvent {
public:
    static QEvent::Type Kind();
    explicit CallEvent(std::function<void()> call) : QEvent(Kind()), Call(std::move(call)) {}
    std::function<void()> Call;
};

// Fixes the size of a form's window (it has no frame to be resized by): window managers and
// compositors that tile windows float it at that size instead of stretching it. Every change of
// a form's size goes through here.
void FixFormSize(QWidget* window, QSize size);

// Parses text/uri-list bytes into a drop handle holding each local file's path as bytes;
// null when the list names no local file.
HDROP NewDropFromUriList(const QByteArray& uriList);
