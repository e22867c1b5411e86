#!/usr/bin/env bash
# run_installed_game.sh <build folder> <compiler>: installs that build, then builds and runs the
# project in installed_game/ against the installed tree.

set -euo pipefail
game=$(cd "$(dirname "$0")/installed_game" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$1" --prefix "$scratch/staging" >/dev/null
# Nothing in the package may depend on where it was installed.
mv "$scratch/staging" "$scratch/qev"

cmake -S "$game" -B "$scratch/game" -G Ninja -DCMAKE_CXX_COMPILER="$2" -DCMAKE_CXX_FLAGS=-O1 \
  -DCMAKE_PREFIX_PATH="$scratch/qev"
cmake --build "$scratch/game" --parallel 4
cd "$scratch/game"
./game
