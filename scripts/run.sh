#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Korvane.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
exec "$top/build/app/korvane"
