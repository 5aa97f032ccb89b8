// A window's place, size and stacking band.
#pragma once

#include "WinDef.h"

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
