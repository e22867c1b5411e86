#!/usr/bin/env bash
# check_binary.sh <library> <regex>: holds a shipped library to the rules for what it links,
# imports and exports. Every exported name, demangled, must match the regex.

set -euo pipefail
library=$1
public_names=$2
status=0

# refuse <complaint> <offending lines>
refuse() {
  if [[ -n $2 ]]; then
    printf '%s %s:\n%s\n' "$(basename "$library")" "$1" "$2"
    status=1
  fi
}

symbols() { nm --dynamic --demangle "$@" "$library" | cut -c18-; }

needed=$(objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }')
imports=$(symbols --undefined-only | sed -n 's/^U //p')
exports=$(symbols --defined-only | cut -c3-)
heap='^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|strdup)@|^operator (new|delete)'

refuse "needs other libraries" \
  "$(grep -vE '^(libQevHost[A-Za-z]+|libstdc\+\+|libgcc_s|libm|libc|ld-linux-x86-64)\.so' <<<"$needed" || true)"
refuse "imports the process heap" "$(grep -E "$heap" <<<"$imports" || true)"
refuse "imports more than the platform and the standard library" \
  "$(grep -vE '^qev::platform::|@(GLIBC|GLIBCXX|CXXABI|GCC)_' <<<"$imports" || true)"
refuse "exports more than its public interface" "$(grep -vE "$public_names" <<<"$exports" || true)"
if [[ -z $exports ]]; then
  refuse "exports" "nothing"
fi
exit $status
