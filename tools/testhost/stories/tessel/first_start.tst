# A plug-in copied into a host's folder by hand, in a prefix where nothing
# was installed: the main dialog opens at once (no "not installed" box stands
# before it) on an empty library; the user writes a filter in Edit.., stores
# it with OK and applies it with OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list-count 130 0
screenshot ${SHOTS}/first_start_main.png
set-text 130 "Invert"
command 130 5
expect-enabled 1 0
click 131
window "Tessaline 1.1 - Code definition: Invert"
expect-text 110 ""
type 110 "R = 255 - r; G = 255 - g; B = b / 2;"
click 203
expect-list 120 1 "Compilation completed!"
expect-enabled 1 1
screenshot ${SHOTS}/first_start_code.png
click 1
gone "Tessaline 1.1 - Code definition: Invert"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list-count 130 1
expect-list 130 0 "Invert"
expect-enabled 1 1
wait-quiet
screenshot ${SHOTS}/first_start_stored.png
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
