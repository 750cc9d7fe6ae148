# A plug-in copied into a host's folder by hand, in a prefix where nothing
# was installed: the main dialog opens at once (no "not installed" box stands
# before it) on an empty library; the user writes a filter in Edit.., stores
# it with OK and applies it with OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list-count IDC_FILTER_LIST 0
screenshot ${SHOTS}/first_start_main.png
set-text IDC_FILTER_LIST "Invert"
command IDC_FILTER_LIST 5
expect-enabled IDOK 0
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Invert"
expect-text IDC_SOURCE ""
type IDC_SOURCE "R = 255 - r; G = 255 - g; B = b / 2;"
click IDC_COMPILE
expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-enabled IDOK 1
screenshot ${SHOTS}/first_start_code.png
click IDOK
gone "Tessaline 1.1 - Code definition: Invert"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-list-count IDC_FILTER_LIST 1
expect-list IDC_FILTER_LIST 0 "Invert"
expect-enabled IDOK 1
wait-quiet
screenshot ${SHOTS}/first_start_stored.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
