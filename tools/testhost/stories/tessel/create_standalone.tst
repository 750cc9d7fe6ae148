# A filter written in the host becomes a standalone: Create Standalone.. in
# the code definition dialog, the naming dialog, the template chosen (none
# is remembered yet), the warning about check box 3, and the save dialog
# with the filter's name. check_written.py finds the filter in the file.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
set-text 130 "Invert"
command 130 5
click 131
window "Tessaline 1.1 - Code definition: Invert"
type 110 "R = 255 - r; G = 255 - g; B = b / 2;"
click 203
expect-enabled 1 1
click 204
window "Create Standalone Filter"
expect-text 301 ""
set-text 201 "Inverted"
set-text 202 "Stories"
set-text 203 "Negative colours"
click 300
window "Select Template File"
set-text 1148 "${TEMPLATE}"
click 1
window "Create Standalone Filter"
expect-text 301 "${TEMPLATE}"
click 1
window "Tessaline"
click 1
window "Save Standalone Filter"
expect-text 1148 "Inverted.8bf"
set-text 1148 "${OUTPUT}"
click 1
window "Tessaline"
click 1
window "Tessaline 1.1 - Code definition: Invert"
click 2
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
