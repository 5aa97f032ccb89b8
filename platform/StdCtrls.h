// Text labels.
#pragma once

#include "Controls.h"

// A transparent label that takes the size of its text when the text changes, and is drawn
// when the event loop next runs.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    bool AutoSize = true;

protected:
    void CaptionChanged() override;
    void FontChanged() override;
};
