/*
 * Shows hints in a window of its own, drawn in the colours and font of the current style. One
 * shared watcher filters the events of the registered widgets and turns pointer movement into
 * starts and stops of two timers, one to show the hint and one to hide it. The style is looked up
 * at each show and paint, so a change of style needs no word to the watcher. A TFlatHint made with
 * an owner becomes the current style, and its destructor withdraws it.
 */
#include "FlatControls.h"

#include "qt/Convert.h"
#include "qt/Handles.h"
#include "qt/Hints.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// Borrowed, not owned; null selects DefaultStyle.
const TFlatHint* ActiveStyle = nullptr;
// Having no owner, it does not register itself as the active style when constructed.
const TFlatHint DefaultStyle(nullptr);

constexpr int ShowPause = 500;  // after the pointer comes to rest on a control
constexpr int ShortPause = 25;  // moving on to another control while a hint shows
constexpr int HidePause = 5000; // how long a hint stays
constexpr int ArrowWidth = 12;

const TFlatHint& Style() {
    return ActiveStyle ? *ActiveStyle : DefaultStyle;
}

constexpr int BelowPointer = 20; // a hint's top below the pointer
constexpr int AbovePointer = 4;  // its bottom above the pointer when there is no room below

// Below the pointer, moved inside the available area of the pointer's screen as tooltips are:
// left from the right edge, above the pointer at the bottom edge.
QPoint Placed(const QPoint& pointer, const QSize& size) {
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    // The pointer can lie in a gap between screens, where screenAt finds none.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint at = pointer + QPoint(0, BelowPointer);
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    // QRect's bottom() is the last row inside, hence the + 1. On an area of 1080 rows with the
    // pointer at 1050, a hint 30 high would end at 1100, so it moves to 1050 - 4 - 30 = 1016.
    if (at.y() + size.height() > area.bottom() + 1)
        at.setY(pointer.y() - AbovePointer - size.height());
    at.setX(std::min(at.x(), area.right() + 1 - size.width()));
    // The left edge is settled last, so a hint wider than the area keeps the start of its text in
    // view.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    return at;
}

class HintWindow : public QWidget {
public:
    HintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    void ShowText(const QString& text, const QPoint& at) {
        FText = text;
        const TFlatHint& s = Style();
        // Set before measuring, because fontMetrics() below answers for the widget's current font.
        setFont(ToQFont(s.Font));
        const QRect bounds =
            fontMetrics().boundingRect(QRect(0, 0, s.MaxHintWidth, 1000), Qt::TextWordWrap, text);
        // Adds the arrow column and the margins that paintEvent leaves around the text: a text of
        // 100 by 15 needs 122 by 21. The resize must precede the move, which places the window by
        // its size.
        resize(bounds.width() + ArrowWidth + 10, bounds.height() + 6);
        move(Placed(at, size()));
        show();
        // If the window is already open, show() changes nothing, and this brings in the new text.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TFlatHint& s = Style();
        QPainter p(this);
        p.fillRect(rect(), ToQColor(s.ColorBackground));
        const QRect arrowBox(0, 0, ArrowWidth, height());
        p.fillRect(arrowBox, ToQColor(s.ColorArrowBackground));
        p.setPen(ToQColor(s.ColorArrow));
        p.setBrush(ToQColor(s.ColorArrow));
        const int cy = 8;
        p.drawPolygon(QPolygon({QPoint(3, cy - 3), QPoint(3, cy + 3), QPoint(7, cy)}));
        p.setPen(ToQColor(s.ColorBorder));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(ToQColor(s.Font.Color));
        p.drawText(rect().adjusted(ArrowWidth + 5, 3, -5, -3), Qt::TextWordWrap, FText);
    }

private:
    QString FText;
};

class HintWatcher : public QObject {
public:
    HintWatcher() {
        FShowTimer.setSingleShot(true);
        FHideTimer.setSingleShot(true);
        connect(&FShowTimer, &QTimer::timeout, this, [this] { Show(); });
        connect(&FHideTimer, &QTimer::timeout, this, [this] { Hide(); });
    }
    void Watch(TControl* control) {
        // Keyed by widget, so watching a control again replaces its entry; Qt likewise does not
        // install the same filter twice.
        FControls[QtWidget(control)] = control;
        QtWidget(control)->installEventFilter(this);
        // Without tracking, move events come only while a button is held, and the pause could not
        // be measured from the last movement.
        QtWidget(control)->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            FTarget = widget;
            FShowTimer.start(FWindow.isVisible() ? ShortPause : ShowPause);
            break;
        case QEvent::MouseMove:
            // Each movement restarts the pause, so the hint appears once the pointer has rested
            // for 500 ms. An open hint is left alone.
            if (FTarget == widget && !FWindow.isVisible())
                FShowTimer.start(ShowPause);
            break;
        case QEvent::Leave:
            // Cleared only by the widget that is still the target, so a late Leave cannot wipe out
            // a newer Enter.
            if (FTarget == widget)
                FTarget = nullptr;
            FShowTimer.stop();
            // Left open briefly so that the next control's hint follows at once.
            FHideTimer.start(ShortPause * 4);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::Destroy:
            FShowTimer.stop();
            Hide();
            // The entry must go with the widget, or the map would keep a pointer to a control that
            // may be gone.
            if (event->type() == QEvent::Destroy)
                FControls.erase(widget);
            break;
        default:
            break;
        }
        // The filter only listens; true would keep the event from the widget.
        return false;
    }

private:
    void Show() {
        auto it = FControls.find(FTarget.data());
        // The QPointer turns null when its widget dies, so a show still pending then ends here. An
        // empty hint also closes the window left open by the previous control.
        if (!FTarget || it == FControls.end() || it->second->Hint().empty()) {
            Hide();
            return;
        }
        FWindow.ShowText(ToQString(it->second->Hint()), QCursor::pos());
        FHideTimer.start(HidePause);
    }
    void Hide() {
        FHideTimer.stop();
        FWindow.hide();
    }

    std::map<QWidget*, TControl*> FControls;
    QPointer<QWidget> FTarget;
    QTimer FShowTimer;
    QTimer FHideTimer;
    HintWindow FWindow;
};

std::unique_ptr<HintWatcher> TheWatcher;

// Made on first use, as the watcher holds a QWidget, which cannot be constructed before the
// QApplication.
HintWatcher& Watcher() {
    if (!TheWatcher)
        TheWatcher = std::make_unique<HintWatcher>();
    return *TheWatcher;
}

} // namespace

void WatchForHints(TControl* control) {
    Watcher().Watch(control);
}
void SetHintStyle(const TFlatHint* style) {
    ActiveStyle = style;
}
// Call this while the QApplication still exists, since it destroys the hint window.
void ShutdownHints() {
    TheWatcher.reset();
}

TFlatHint::TFlatHint(TComponent* AOwner) : TComponent(AOwner) {
    if (AOwner)
        SetHintStyle(this);
}

TFlatHint::~TFlatHint() {
    // A style that has since been replaced leaves the newer one in force; the active one gives way
    // to the default, not to its predecessor.
    if (ActiveStyle == this)
        SetHintStyle(nullptr);
}
