# What every script begins with: strict mode, the project's root as the current folder, and helpers.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
source scripts/lib/packages.sh

JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# configure <preset>
configure() { cmake --preset "$1" >/dev/null; }

# build <preset> [target]
build() {
  configure "$1"
  cmake --build --preset "$1" --parallel "$JOBS" ${2:+--target "$2"}
}
