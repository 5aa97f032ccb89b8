// Where the single-instance lock lives on disk. Platform-internal; the tests read it to know
// which file a name maps to.
#pragma once

#include <string>
#include <string_view>

// The lock file's name for a mutex name: "korvane-" + the name's 64-bit FNV-1a hash in hex +
// ".lock". Hashing the bytes makes any name (slashes, "..", bytes that are not UTF-8, any
// length) a single safe file name, and the hash is fixed so every build finds the same file.
std::string MutexFileName(std::string_view mutexName);

// The 64-bit FNV-1a hash of the bytes as 16 lowercase hex digits; other per-user files that
// belong to one executable are named with it too.
std::string NameHash(std::string_view name);
