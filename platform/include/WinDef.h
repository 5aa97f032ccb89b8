// The Windows types and constants the program is written against. Nothing here includes a Qt
// header.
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
// The icon values share one field of the flags and are not separate bits: 0x30 contains 0x10, so a
// test for MB_ICONERROR by a plain AND would also match MB_ICONWARNING.
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr int IDOK = 1;

constexpr UINT WM_DROPFILES = 0x0233;

constexpr int SW_SHOWNORMAL = 1;

// Marker values that fill the place of a window handle and point at no window, so they may be
// compared but never dereferenced.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// Single bits that combine with OR: both together give 0x0003.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
