#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; packages already
# present are left alone, so a second run costs nothing. With the argument
# "linux64" (or "release") only what the native 64-bit build needs (no
# multilib, no Wine).
set -euo pipefail

# libtsan2 is the thread sanitizer's runtime (the tsan preset); g++ brings it
# on amd64, and it is named so that the preset's need stays written down.
# The picture libraries of the Linux tessel (libjpeg-turbo, libpng, libtiff,
# libwebp, giflib), and libjpeg-turbo's own tools for measuring against.
images=(libjpeg62-turbo-dev libpng-dev libtiff-dev libwebp-dev libgif-dev)
native=(cmake ninja-build g++ libtsan2 bison googletest libstb-dev zlib1g-dev python3 "${images[@]}"
  libjpeg-turbo-progs)
packages=(
  "${native[@]}" g++-multilib
  g++-mingw-w64-i686 mingw-w64-i686-dev
  g++-mingw-w64-x86-64 mingw-w64-x86-64-dev
  zlib1g-dev:i386 libz-mingw-w64-dev "${images[@]/%/:i386}"
  clang libclang-rt-14-dev clang-format-14
  wine wine32:i386 wine64 xvfb
)

need_i386=
if [ "${1:-}" = linux64 ] || [ "${1:-}" = release ]; then
  packages=("${native[@]}")
else
  dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
fi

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
