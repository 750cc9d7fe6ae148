# A filter written in the host becomes a standalone: Create Standalone.. in
# the code definition dialog, the naming dialog, the template chosen (none
# is remembered yet), the warning about check box 3, and the save dialog
# with the filter's name. check_written.py finds the filter in the file.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
set-text IDC_FILTER_LIST "Invert"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Invert"
type IDC_SOURCE "R = 255 - r; G = 255 - g; B = b / 2;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDC_STANDALONE
window "Create Standalone Filter"
expect-text IDC_STAND_TEMPLATE_PATH ""
set-text IDC_STAND_NAME "Inverted"
set-text IDC_STAND_GROUP "Stories"
set-text IDC_STAND_DESCRIPTION "Negative colours"
click IDC_STAND_TEMPLATE
window "Select Template File"
set-text 1148 "${TEMPLATE}"
click IDOK
window "Create Standalone Filter"
expect-text IDC_STAND_TEMPLATE_PATH "${TEMPLATE}"
click IDOK
window "Tessaline"
click IDOK
window "Save Standalone Filter"
expect-text 1148 "Inverted.8bf"
set-text 1148 "${OUTPUT}"
click IDOK
window "Tessaline"
click IDOK
window "Tessaline 1.1 - Code definition: Invert"
click IDCANCEL
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
