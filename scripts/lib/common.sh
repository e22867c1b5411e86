# What every script begins with: strict mode, the project's root as the current folder, and helpers.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/packages.sh

JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# build <preset> [target]
build() {
  cmake --preset "$1" --log-level=WARNING >/dev/null
  cmake --build --preset "$1" --parallel "$JOBS" ${2:+--target "$2"}
}
