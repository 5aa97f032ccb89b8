// Files dropped on a window from the file manager.
#pragma once

#include "WinDef.h"

// Makes the window a target for files dropped from the file manager: each drop then reaches
// the form's Dispatch as WM_DROPFILES with an HDROP in WParam.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

void DragFinish(HDROP hDrop);

// iFile 0xFFFFFFFF gives the number of names; otherwise copies name iFile (bytes, not text)
// into lpszFile, cut to cch - 1 bytes and zero-terminated, and returns the bytes copied.
// With lpszFile null it returns the name's full length without the terminating zero.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
