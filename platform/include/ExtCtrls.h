// Shapes, pictures and bevels: painted controls without a window of their own.
#pragma once

#include "Controls.h"

#include <memory>
#include <string>

class TPixmapPeer;

class TShape : public TControl {
public:
    explicit TShape(TComponent* AOwner);
    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;
};

class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    // Loads from the program's resources, e.g. ":/art/title.xpm".
    void LoadFromResource(const std::string& path);
    // Copies the other picture's pixels; the two share nothing afterwards.
    void Assign(const TPicture& other);
    bool Empty() const;
    int Width() const;
    int Height() const;

private:
    friend struct TQtHandles;
    std::unique_ptr<TPixmapPeer> FPixmap;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* AOwner);
    TPicture Picture;
    bool Stretch = false;
    bool Center = false;
    // Pixels of the colour of the picture's bottom-left pixel are not painted.
    bool Transparent = false;
    // Called after Picture changes, so the control repaints (and resizes with AutoSize).
    void PictureChanged();
    bool AutoSize = false;
};

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner);
};
