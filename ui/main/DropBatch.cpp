#include "FrmMain_Unit1.h"

// Filled in with the drop batch; until then a drop is released unread.
void TMainForm::WMDropFiles(TMessage& Message) { DragFinish(reinterpret_cast<HDROP>(Message.WParam)); }
