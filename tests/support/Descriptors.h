// How many descriptors this process holds open, to show that a call leaves none behind.
#pragma once

#include <cstddef>

std::size_t OpenDescriptorCount();
