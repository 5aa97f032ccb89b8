#include "Windows.h"

// Stand-ins until the window shell lands.
BOOL SetWindowPos(HWND, HWND, int, int, int, int, UINT) { return FALSE; }
HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int) { return nullptr; }
