# One host's stores beside other writers of the library (a second host
# and a loop of `tessel library add` and `remove`): four new filters, each
# named, written, compiled and stored through the code definition dialog,
# then the first stored again with another source; then Cancel. Every OK
# must close its dialog, with no message that the library is busy.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
set-text IDC_FILTER_LIST "${HOST} 1"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: ${HOST} 1"
type IDC_SOURCE "R = 255 - r; G = ${VALUE} + 1;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: ${HOST} 1"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "${HOST} 1"
set-text IDC_FILTER_LIST "${HOST} 2"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: ${HOST} 2"
type IDC_SOURCE "R = 255 - r; G = ${VALUE} + 2;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: ${HOST} 2"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "${HOST} 2"
set-text IDC_FILTER_LIST "${HOST} 3"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: ${HOST} 3"
type IDC_SOURCE "R = 255 - r; G = ${VALUE} + 3;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: ${HOST} 3"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "${HOST} 3"
set-text IDC_FILTER_LIST "${HOST} 4"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: ${HOST} 4"
type IDC_SOURCE "R = 255 - r; G = ${VALUE} + 4;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: ${HOST} 4"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "${HOST} 4"
# Stored again: a new module file, the old one goes.
set-text IDC_FILTER_LIST "${HOST} 1"
command IDC_FILTER_LIST 5
click IDC_EDIT
window "Tessaline 1.1 - Code definition: ${HOST} 1"
set-text IDC_SOURCE "R = r / 2; G = ${VALUE} + 5;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: ${HOST} 1"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "${HOST} 1"
screenshot ${WORK}/host_${HOST}.png
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
