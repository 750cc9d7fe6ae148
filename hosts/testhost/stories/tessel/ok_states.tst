# The OK state of the code definition dialog through its transitions, read
# from OK and the status picture (green tick, amber hourglass, red cross),
# and what Cancel leaves for the main dialog's OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
# Opened on a stored, compiled filter: OK at once.
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
# One typed character: not compiled any more.
type IDC_SOURCE "x"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
# A cancelled import changes nothing: the typed text still wants a compile.
click IDC_IMPORT
window "Load Tessaline Source"
click IDCANCEL
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
# A failing compile from there: the red cross.
click IDC_COMPILE
window "Tessaline Error"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 220 220
# Typing again: waiting; a good compile: OK.
keys IDC_SOURCE backspace
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
click IDC_COMPILE
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
# Compiling the unchanged text again keeps OK.
click IDC_COMPILE
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
# Cancel after a good compile: the code stays, the main dialog's OK is on.
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 1
# A failed compile and Cancel: nothing compiled is left, OK is off.
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
type IDC_SOURCE "x"
click IDC_COMPILE
window "Tessaline Error"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 0
# A new name opens an empty source, not compiled.
set-text IDC_FILTER_LIST "Nothing yet"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Nothing yet"
expect-text IDC_SOURCE ""
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Nothing yet"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 0
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
