// Sets a seam for the life of a scope and empties it again however the scope is left, so that a
// failed assertion cannot leave a stand-in for the user behind for the tests that follow.
#pragma once

#include <utility>

template <class Seam> class ScopedSeam {
public:
    ScopedSeam(Seam& seam, Seam standIn) : FSeam(seam) { FSeam = std::move(standIn); }
    ~ScopedSeam() { FSeam = nullptr; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Seam& FSeam;
};
