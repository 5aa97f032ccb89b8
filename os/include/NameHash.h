// Per-user files that belong to one executable are named by a hash of its path.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The 64-bit FNV-1a hash of the bytes as 16 lowercase hex digits. Hashing the bytes makes any
// name (slashes, "..", bytes that are not UTF-8, any length) part of a single safe file name,
// and the hash is fixed so every build finds the same file.
std::string NameHash(std::string_view name);

} // namespace os
