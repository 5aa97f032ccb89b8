/*
 * Paints a framed shape, a picture and a ruled line, each in a widget of its own. The shape and
 * the picture read their settings from the control at paint time. A picture needs a further step:
 * PictureChanged must run after the pixmap, Transparent or AutoSize changes, because it builds the
 * masked copy that the paint uses and fits the widget to the picture.
 */
#include "ExtCtrls.h"

#include "SysUtils.h"
#include "qt/Bridge.h"
#include "qt/Handles.h"
#include "qt/Paint.h"
#include "qt/Peers.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

class ShapeWidget : public Bridged<QWidget> {
public:
    explicit ShapeWidget(TShape* shape) : Bridged<QWidget>(shape), FShape(shape) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(FShape->BrushColor));
        DrawFrame(p, rect(), ToQColor(FShape->PenColor));
    }

private:
    TShape* FShape;
};

class ImageWidget : public Bridged<QWidget> {
public:
    explicit ImageWidget(TImage* image) : Bridged<QWidget>(image), FImage(image) {}
    // The picture with its key colour masked out, drawn while Transparent is set. It is rebuilt by
    // PictureChanged, not by the paint.
    QPixmap Masked;

protected:
    void paintEvent(QPaintEvent*) override {
        if (FImage->Picture.Empty())
            return;
        QPainter p(this);
        const QPixmap& pm = FImage->Transparent ? Masked : QtPixmap(FImage);
        // Stretch is asked first, so Center has no effect while both are set. Centring a picture
        // larger than the widget gives a negative offset: 100 pixels in a width of 60 start at
        // -20, cropping both sides equally.
        if (FImage->Stretch)
            p.drawPixmap(rect(), pm);
        else if (FImage->Center)
            p.drawPixmap((width() - pm.width()) / 2, (height() - pm.height()) / 2, pm);
        else
            p.drawPixmap(0, 0, pm);
    }

private:
    TImage* FImage;
};

class BevelWidget : public Bridged<QWidget> {
public:
    explicit BevelWidget(TBevel* bevel) : Bridged<QWidget>(bevel) {}

protected:
    // A lowered rule along the top edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Dark above light makes the line look cut in; the widget must be at least two pixels high
        // to show both rows.
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width() - 1, 1);
    }
};

} // namespace

TShape::TShape(TComponent* AOwner) : TControl(AOwner) {
    SetQtWidget(this, new ShapeWidget(this));
}

TPicture::TPicture() : FPixmap(std::make_unique<TPixmapPeer>()) {}
TPicture::~TPicture() = default;

void TPicture::LoadFromResource(const std::string& path) {
    if (!FPixmap->load(QString::fromStdString(path)))
        throw Exception("Cannot load picture " + path);
}

// copy() makes a deep copy, so later changes to one picture do not reach the other.
void TPicture::Assign(const TPicture& other) {
    *FPixmap = other.FPixmap->copy();
}
bool TPicture::Empty() const {
    return FPixmap->isNull();
}
int TPicture::Width() const {
    return FPixmap->width();
}
int TPicture::Height() const {
    return FPixmap->height();
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
    SetQtWidget(this, new ImageWidget(this));
}

void TImage::PictureChanged() {
    auto* w = static_cast<ImageWidget*>(QtWidget(this));
    // An empty picture leaves the old mask and size alone; paintEvent draws nothing for it, so the
    // update below is enough.
    if (!Picture.Empty()) {
        const QPixmap& pm = QtPixmap(this);
        w->Masked = pm;
        if (Transparent) {
            // The bottom left pixel gives the transparent colour, at (0, 15) in a picture 16
            // pixels high. Every pixel of that colour becomes transparent, inside the picture as
            // well as around it.
            const QColor key = pm.toImage().pixelColor(0, pm.height() - 1);
            w->Masked.setMask(pm.createMaskFromColor(key, Qt::MaskInColor));
        }
        if (AutoSize)
            w->resize(pm.size());
    }
    w->update();
}

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    SetQtWidget(this, new BevelWidget(this));
}
