#!/usr/bin/env bash
# run_fuzzer.sh <fuzzer> [seed folder] [option]...: runs it for $QEV_FUZZ_SECONDS. Its corpus, and
# any input that finds a fault, are kept beside the program.

set -euo pipefail
fuzzer=$1
shift
mkdir -p "$fuzzer.corpus"
exec "$fuzzer" -max_total_time="${QEV_FUZZ_SECONDS:-10}" -timeout=60 -verbosity=0 \
  -print_final_stats=1 -artifact_prefix="$fuzzer." "$fuzzer.corpus" "$@"
