# Export through the system's save dialog, as a source and as an
# interchange file; a second export onto the source file asks first and
# No keeps it. OK stores the filter; the check compares both files with what
# the command line exports of the stored filter.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
set-text IDC_SOURCE "R = 255 - r; G = g / 2; B = 200;"
click IDC_COMPILE
expect-enabled IDOK 1
click IDC_EXPORT
window "Save Tessaline Source"
expect-text 1136 "Tessaline Source (*.tss)"
set-text 1148 ${WORKWIN}\exported.tss
click IDOK
gone "Save Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
click IDC_EXPORT
window "Save Tessaline Source"
select 1136 1 closed
set-text 1148 ${WORKWIN}\exported.tsi
click IDOK
gone "Save Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
# The dialog opens on the type chosen last; back to source, onto the same file.
click IDC_EXPORT
window "Save Tessaline Source"
expect-text 1136 "Tessaline Interchange (*.tsi)"
select 1136 0 closed
set-text 1148 ${WORKWIN}\exported.tss
click IDOK
window "Tessaline"
expect-window-text "File exists! Overwrite?"
click IDNO
gone "Tessaline"
window "Tessaline 1.1 - Code definition: Point"
click IDOK
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
