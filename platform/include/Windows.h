// The few Windows calls and constants the program is written against, in one place,
// each backed by Qt or POSIX. Nothing here includes a Qt header.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPCSTR = const char*;
using LPSTR = char*;
using HANDLE = void*;
using HINSTANCE = struct HINSTANCE__*;
using HWND = struct HWND__*;
using HDROP = struct HDROP__*;
using LPSECURITY_ATTRIBUTES = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

constexpr UINT WM_DROPFILES = 0x0233;

constexpr int SW_SHOWNORMAL = 1;

inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;

// The look-alikes, in alphabetical order.

// A lock named by `lpName`, scoped to the user, released by the kernel when the process ends.
// GetLastError() then says ERROR_ALREADY_EXISTS when another process holds it.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);

// Makes the window a target for files dropped from the file manager: each drop then reaches
// the form's Dispatch as WM_DROPFILES with an HDROP in WParam.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

void DragFinish(HDROP hDrop);

// iFile 0xFFFFFFFF gives the number of names; otherwise copies name iFile (bytes, not text)
// into lpszFile, cut to cch - 1 bytes and zero-terminated, and returns the bytes copied.
// With lpszFile null it returns the name's full length without the terminating zero.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);

DWORD GetLastError();

BOOL ReleaseMutex(HANDLE hMutex);

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, int nShowCmd);
