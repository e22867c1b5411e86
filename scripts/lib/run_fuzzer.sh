#!/usr/bin/env bash
# run_fuzzer.sh <fuzzer> <kept corpus> [seed folder] [option]...: replays the kept corpus and the
# seeds whole, then mutates for the rest of $QEV_FUZZ_SECONDS. What the run finds, and any input
# that finds a fault, are kept beside the program. With QEV_FUZZ_KEEP=1, a run that found no fault
# adds to the kept corpus the inputs that reach what it did not.

set -euo pipefail
fuzzer=$1
kept=$2
shift 2
corpus_tool="$(dirname "$0")/fuzz_corpus.py"

# Unpacked anew each time, so that it holds the kept corpus and nothing else.
replay="$fuzzer.kept"
rm -rf "$replay"
"$corpus_tool" unpack "$kept" "$replay"

# New inputs go to the first folder. The fuzzer runs every input it is given before it mutates.
mkdir -p "$fuzzer.corpus"
"$fuzzer" -max_total_time="${QEV_FUZZ_SECONDS:-10}" -timeout=60 -verbosity=0 \
  -print_final_stats=1 -artifact_prefix="$fuzzer." "$fuzzer.corpus" "$replay" "$@"

if [[ ${QEV_FUZZ_KEEP:-0} == 1 ]]; then
  "$fuzzer" -merge=1 -timeout=60 -verbosity=0 "$replay" "$fuzzer.corpus"
  "$corpus_tool" pack "$replay" "$kept"
fi
