#include "Windows.h"

// Stand-in until the per-user lock lands: every start runs as the first copy.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) { return nullptr; }
DWORD GetLastError() { return ERROR_SUCCESS; }
BOOL ReleaseMutex(HANDLE) { return FALSE; }
