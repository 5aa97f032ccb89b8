// Text labels.
#pragma once

#include "Controls.h"

// A transparent label that takes the size of its text when the text changes, and is drawn
// when the event loop next runs.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize = true;
    // Takes the size of the text when AutoSize is on. The layout loader calls it once all of a
    // label's properties are in, so the text's size wins over the size the layout was drawn with.
    void AdjustBounds();

protected:
    void CaptionChanged() override;
    void FontChanged() override;
};
