#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; packages already
# present are left alone, so a second run costs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib bison
  g++-mingw-w64-i686 mingw-w64-i686-dev
  googletest libstb-dev
  clang libclang-rt-14-dev
  wine wine32:i386 xvfb
  python3
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root (apt-get installs the toolchain)" >&2
  exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "install-deps: installing ${missing[*]:-(package lists only)}"
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi
