#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; packages already
# present are left alone, so a second run costs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib bison
  g++-mingw-w64-i686 mingw-w64-i686-dev
  googletest libstb-dev
  zlib1g-dev:i386 libz-mingw-w64-dev
  clang libclang-rt-14-dev
  wine wine32:i386 xvfb
  python3
)

need_i386=
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Root is needed only when there is something to install: a developer who has
# every package can run the build and the tests as any user.
if [ ${#missing[@]} -eq 0 ] && [ -z "$need_i386" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing ${missing[*]:-the i386 architecture}; run as root (apt-get installs them)" >&2
  exit 1
fi

if [ -n "$need_i386" ]; then
  dpkg --add-architecture i386
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "$need_i386" ]; then
  echo "install-deps: installing ${missing[*]:-(package lists only)}"
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi
