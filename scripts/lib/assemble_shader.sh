#!/usr/bin/env bash
# Assembles a GPU program into <name>.inc beside it: its words, for the inside of a C++ array.
#
#   assemble_shader.sh <name>.s           writes <name>.inc
#   assemble_shader.sh --check <name>.s   fails if <name>.inc is not what that would write
set -euo pipefail

check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
source_file=${1:?usage: assemble_shader.sh [--check] <name>.s}
words_file=${source_file%.s}.inc

llvm_tool() {
  command -v "$1-14" || command -v "$1" || { echo "$1 is not installed." >&2 && false; }
}
assembler=$(llvm_tool llvm-mc)
objcopy=$(llvm_tool llvm-objcopy)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$assembler" -arch=amdgcn -mcpu=bonaire -filetype=obj -o "$scratch/program.o" "$source_file"
"$objcopy" -O binary --only-section=.text "$scratch/program.o" "$scratch/program.bin"
{
  echo "// Assembled from ${source_file##*/} by scripts/lib/assemble_shader.sh."
  od -An -v -tx4 -w32 "$scratch/program.bin" | sed -E 's/ ([0-9a-f]{8})/ 0x\U\1,/g; s/^ //'
} >"$scratch/words.inc"

if $check; then
  diff -u "$words_file" "$scratch/words.inc"
else
  cp "$scratch/words.inc" "$words_file"
fi
