// The few Windows calls and constants the program is written against, in one place, each
// backed by Qt or POSIX: the calls are declared in headers named for what they do.
#pragma once

#include "Drop.h"
#include "Mutex.h"
#include "Shell.h"
#include "WinDef.h"
#include "WindowPos.h"
