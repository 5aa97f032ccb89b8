// The named mutex, over the single-instance lock of os/.
#pragma once

#include "WinDef.h"

// A lock named by `lpName`, scoped to the user, released by the kernel when the process ends.
// GetLastError() then says ERROR_ALREADY_EXISTS when another process holds it.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);

DWORD GetLastError();

BOOL ReleaseMutex(HANDLE hMutex);
