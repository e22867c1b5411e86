#!/usr/bin/env bash
# check_binary.sh [--stack-guard <kernel>] <library> <regex>: holds a shipped library to the rules
# for what it links, imports and exports. Every exported name, demangled, must match the regex.
# With --stack-guard, the library must take the stack guard from that kernel library.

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

# lacking <lines> <line>...: the given lines that <lines> does not hold
lacking() {
  local line
  for line in "${@:2}"; do
    grep -qxF -- "$line" <<<"$1" || echo "$line"
  done
}

needed=$(objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }')
imports=$(symbols "$library" --undefined-only | sed -n 's/^U //p')
exports=$(symbols "$library" --defined-only | cut -c3-)
heap='^(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|strdup)@|^operator (new|delete)'

refuse "needs other libraries" \
  "$(grep -vE '^(libQevHost[A-Za-z]+|libstdc\+\+|libgcc_s|libm|libc|ld-linux-x86-64)\.so' <<<"$needed" || true)"
refuse "imports the process heap" "$(grep -E "$heap" <<<"$imports" || true)"
refuse "imports more than the platform and the standard library" \
  "$(grep -vE '^qev::platform::|^__stack_chk_(guard|fail)(@|$)|@(GLIBC|GLIBCXX|CXXABI|GCC)_' <<<"$imports" || true)"
refuse "exports more than its public interface" "$(grep -vE "$public_names" <<<"$exports" || true)"
if [[ -z $exports ]]; then
  refuse "exports" "nothing"
fi

# The kernel defines the guard's names under a version of its own, name@@version, and a library
# that binds to those imports name@version. The C library's __stack_chk_fail has another.
if [[ -n $kernel ]]; then
  kernel_file=$(objdump -p "$kernel" | awk '$1 == "SONAME" { print $2 }')
  kernel_exports=$(symbols "$kernel" --defined-only | cut -c3-)
  version=$(sed -n 's/^__stack_chk_fail@@//p' <<<"$kernel_exports")
  refuse "does not need the library that holds the stack guard" "$(lacking "$needed" "$kernel_file")"
  refuse "has no versioned stack guard to take from $kernel_file" \
    "$(lacking "$kernel_exports" "__stack_chk_guard@@${version:-?}" "__stack_chk_fail@@${version:-?}")"
  refuse "does not import the stack guard from $kernel_file" \
    "$(lacking "$imports" "__stack_chk_guard@${version:-?}" "__stack_chk_fail@${version:-?}")"
fi
exit $status
