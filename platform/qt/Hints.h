// Hint windows: shown when the pointer rests on a control whose ShowHint is on. Platform-internal.
#pragma once

class TControl;
class TFlatHint;

void WatchForHints(TControl* control);
// The style and timing in force; null returns to the default look.
void SetHintStyle(const TFlatHint* style);
// Closes the hint machinery before the Qt application goes.
void ShutdownHints();
