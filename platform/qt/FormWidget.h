// The top-level Qt window behind a TForm. Platform-internal.
#pragma once

#include "../Forms.h"

#include <QEvent>
#include <QWidget>

class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* form);
    TForm* Form() const { return FForm; }
    bool AcceptFiles = false;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TForm* FForm;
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

// Parses text/uri-list bytes into a drop handle holding each local file's path as bytes;
// null when the list names no local file.
HDROP NewDropFromUriList(const QByteArray& uriList);
