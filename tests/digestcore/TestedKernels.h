// The lane kernels a test runs through: each one this build and CPU run, the scalar engine
// first; only the scalar engine when KORVANE_MD5=scalar forces it, as in the second run of the
// lane and pool tests (CMakeLists.txt), so that a machine without the vector kernels is
// covered here too.
#pragma once

#include "KeyLanes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

inline bool ScalarForced() {
    const char* wanted = std::getenv("KORVANE_MD5");
    return wanted != nullptr && std::strcmp(wanted, "scalar") == 0;
}

inline std::vector<LaneKernel> TestedKernels() {
    if (ScalarForced())
        return {LaneKernel::Scalar};
    std::vector<LaneKernel> kernels;
    for (const LaneKernel kernel :
         {LaneKernel::Scalar, LaneKernel::Avx2, LaneKernel::Avx512, LaneKernel::Avx512x2})
        if (LaneKernelRuns(kernel))
            kernels.push_back(kernel);
    return kernels;
}
