# Compile while typing (on when the settings have no value for it): a pause
# in typing compiles the source. A wrong text lists and marks its error
# without a box and leaves the preview behind at the last good filter; the
# user's next key goes where the typing stopped, not over the marked
# character; a good text shows in the preview. Cancel brings back the filter
# of before the dialog, which OK then applies.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Flat"
until expect-pixel IDC_PREVIEW 96 96 200 40 40
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Flat"
expect-text IDC_SOURCE "R = 200; G = 40; B = 40;"
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
screenshot ${WORK}/opened.png
screenshot ${WORK}/placed.png screen
type IDC_SOURCE " B = 90 +* 2;"
until expect-list IDC_MESSAGES 1 "(1) ERROR: syntax error"
gone "Tessaline Error"
expect-list-count IDC_MESSAGES 3
expect-focus IDC_SOURCE
expect-selection IDC_SOURCE 34 35
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 220 220
screenshot ${WORK}/error.png
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
wait-quiet
expect-pixel IDC_PREVIEW 96 96 200 40 40
screenshot ${WORK}/error_preview.png IDC_PREVIEW
window "Tessaline 1.1 - Code definition: Flat"
keys IDC_SOURCE backspace backspace backspace backspace
expect-text IDC_SOURCE "R = 200; G = 40; B = 40; B = 90 +"
type IDC_SOURCE " 2;"
until expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
screenshot ${WORK}/fixed.png
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
until expect-pixel IDC_PREVIEW 96 96 200 40 92
screenshot ${WORK}/fixed_preview.png IDC_PREVIEW
window "Tessaline 1.1 - Code definition: Flat"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Flat"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
until expect-pixel IDC_PREVIEW 96 96 200 40 40
expect-enabled IDOK 1
screenshot ${WORK}/cancelled.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
