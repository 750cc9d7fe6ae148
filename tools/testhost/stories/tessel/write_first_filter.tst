# A new filter from nothing: a new name, Edit.., the source typed and
# compiled, OK stores it, and OK in the main dialog applies it (the picture
# is compared with `tessel run` of the same source).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
set-text 130 "Invert"
command 130 5
expect-enabled 1 0
click 131
window "Tessaline 1.1 - Code definition: Invert"
expect-text 110 ""
expect-enabled 1 0
type 110 "R = 255 - r; G = 255 - g; B = b / 2;"
click 203
expect-list 120 0 "Starting Compilation..."
expect-list 120 1 "Compilation completed!"
expect-list-count 120 3
expect-enabled 1 1
click 1
gone "Tessaline 1.1 - Code definition: Invert"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list 130 0 "Invert"
expect-text 130 "Invert"
expect-enabled 1 1
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
