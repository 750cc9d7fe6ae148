#!/bin/sh
# Runs a 64-bit Windows program under Wine in a win64 prefix. A 32-bit prefix
# cannot run 64-bit programs, so the one in WINEPREFIX (the win32 preset's)
# is not used: TESSEL_WINEPREFIX64 names the prefix, by default
# ~/.wine-tessaline64; Wine creates it on first use.
WINEPREFIX="${TESSEL_WINEPREFIX64:-$HOME/.wine-tessaline64}"
WINEARCH=win64
export WINEPREFIX WINEARCH
# Debian's wine script starts the 32-bit loader, which hands a 64-bit program
# on to a process the Ctrl-C of a console never reaches; the 64-bit loader
# runs it in this very process.
for loader in /usr/lib/wine/wine64 "$(command -v wine64)"; do
  [ -n "$loader" ] && [ -x "$loader" ] && exec "$loader" "$@"
done
exec wine "$@"
