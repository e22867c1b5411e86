#!/usr/bin/env bash
# check_binary.sh [--stack-guard <kernel>] <library> <regex>: holds a shipped library to the rules
# for what it links, imports and exports. Every exported name, demangled, must match the regex.
# With --stack-guard, the library must take the stack guard from that kernel library, not from the
# C library.

set -euo pipefail
kernel=
if [[ $1 == --stack-guard ]]; then
  kernel=$2
  shift 2
fi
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

# symbols <file> [nm option]...
symbols() { nm --dynamic --demangle "${@:2}" "$1" | cut -c18-; }

# The compiler's names for the guard word and the failure call, which the kernel library defines.
guard_names=$'__stack_chk_guard\n__stack_chk_fail'

needed=$(objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }')
imports=$(symbols "$library" --undefined-only | sed -n 's/^U //p')
exports=$(symbols "$library" --defined-only | cut -c3-)
heap='^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|strdup)@|^operator (new|delete)'

refuse "needs other libraries" \
  "$(grep -vE '^(libQevHost[A-Za-z]+|libstdc\+\+|libgcc_s|libm|libc|ld-linux-x86-64)\.so' <<<"$needed" || true)"
refuse "imports the process heap" "$(grep -E "$heap" <<<"$imports" || true)"
refuse "imports more than the platform and the standard library" \
  "$(grep -vxF "$guard_names" <<<"$imports" | grep -vE '^qev::platform::|@(GLIBC|GLIBCXX|CXXABI|GCC)_' || true)"
refuse "exports more than its public interface" "$(grep -vE "$public_names" <<<"$exports" || true)"
if [[ -z $exports ]]; then
  refuse "exports" "nothing"
fi

# Unversioned, the names bind to the kernel's definitions; the C library's would carry @GLIBC_.
if [[ -n $kernel ]]; then
  kernel_file=$(objdump -p "$kernel" | awk '$1 == "SONAME" { print $2 }')
  kernel_exports=$(symbols "$kernel" --defined-only | cut -c3-)
  refuse "does not need $kernel_file, which holds the stack guard" \
    "$(grep -qxF "$kernel_file" <<<"$needed" || echo "$kernel_file")"
  refuse "does not import the stack guard unversioned" \
    "$(grep -vxF "$imports" <<<"$guard_names" || true)"
  refuse "takes the stack guard from a library that does not define it: $kernel_file" \
    "$(grep -vxF "$kernel_exports" <<<"$guard_names" || true)"
fi
exit $status
