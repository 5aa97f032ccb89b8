#!/usr/bin/env bash
# Fails, naming the places, when a C++ file of the repository is not as clang-format (the
# .clang-format at the top) would write it. Nothing is changed; `clang-format -i FILE` does that.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
