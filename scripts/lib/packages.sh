# The Debian packages that each job needs, and their installation. Sourced by the scripts.

BUILD_PACKAGES=(g++ binutils cmake ninja-build ccache libgtest-dev libgmock-dev libcurl4-openssl-dev
  libjsoncpp-dev)
TEST_PACKAGES=(python3 openssl llvm-14)
BENCH_PACKAGES=(libbenchmark-dev libtbb-dev nlohmann-json3-dev)
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm-14 python3)
LINT_PACKAGES=(git g++ clang clang-format)
TIDY_PACKAGES=(clang-tidy python3)

# Installs those of the given packages that are missing. Away from Debian it only names them.
require_packages() {
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "No apt here. Please see that the equivalents of these Debian packages are installed: $*"
    return
  fi

  local package missing=()
  for package in "$@"; do
    if [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) != installed ]]; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return
  fi

  local as_root=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing, and there is no sudo to install them: ${missing[*]}" >&2
      echo "As root, run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing the missing packages: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
