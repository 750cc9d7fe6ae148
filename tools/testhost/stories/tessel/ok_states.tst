# The OK state of the code definition dialog through its transitions, read
# from OK and the status picture (green tick, amber hourglass, red cross),
# and what Cancel leaves for the main dialog's OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
# Opened on a stored, compiled filter: OK at once.
expect-enabled 1 1
expect-pixel 98 6 6 220 245 220
# One typed character: not compiled any more.
type 110 "x"
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
# A cancelled import changes nothing: the typed text still wants a compile.
click 201
window "Load Tessaline Source"
click 2
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
# A failing compile from there: the red cross.
click 203
window "Tessaline Error"
click 1
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled 1 0
expect-pixel 98 6 6 250 220 220
# Typing again: waiting; a good compile: OK.
keys 110 backspace
expect-pixel 98 6 6 250 240 200
click 203
expect-enabled 1 1
expect-pixel 98 6 6 220 245 220
# Compiling the unchanged text again keeps OK.
click 203
expect-enabled 1 1
expect-pixel 98 6 6 220 245 220
# Cancel after a good compile: the code stays, the main dialog's OK is on.
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 1
# A failed compile and Cancel: nothing compiled is left, OK is off.
click 131
window "Tessaline 1.1 - Code definition: Point"
type 110 "x"
click 203
window "Tessaline Error"
click 1
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 0
# A new name opens an empty source, not compiled.
set-text 130 "Nothing yet"
command 130 5
click 131
window "Tessaline 1.1 - Code definition: Nothing yet"
expect-text 110 ""
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
click 2
gone "Tessaline 1.1 - Code definition: Nothing yet"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 0
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
