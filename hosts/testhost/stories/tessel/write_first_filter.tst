# A new filter from nothing: a new name, Edit.., the source typed and
# compiled, OK stores it, and OK in the main dialog applies it (the picture
# is compared with `tessel run` of the same source).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
set-text IDC_FILTER_LIST "Invert"
command IDC_FILTER_LIST 5
expect-enabled IDOK 0
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Invert"
expect-text IDC_SOURCE ""
expect-enabled IDOK 0
type IDC_SOURCE "R = 255 - r; G = 255 - g; B = b / 2;"
click IDC_COMPILE
expect-list IDC_MESSAGES 0 "Starting Compilation..."
expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-list-count IDC_MESSAGES 3
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: Invert"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list IDC_FILTER_LIST 0 "Invert"
expect-text IDC_FILTER_LIST "Invert"
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
