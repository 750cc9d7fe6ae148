# Export through the system's save dialog, as a source and as an
# interchange file; a second export onto the source file asks first and
# No keeps it. OK stores the filter; the check compares both files with what
# the command line exports of the stored filter.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
set-text 110 "R = 255 - r; G = g / 2; B = 200;"
click 203
expect-enabled 1 1
click 202
window "Save Tessaline Source"
expect-text 1136 "Tessaline Source (*.tss)"
set-text 1148 ${WORKWIN}\exported.tss
click 1
gone "Save Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
click 202
window "Save Tessaline Source"
select 1136 1 closed
set-text 1148 ${WORKWIN}\exported.tsi
click 1
gone "Save Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
# The dialog opens on the type chosen last; back to source, onto the same file.
click 202
window "Save Tessaline Source"
expect-text 1136 "Tessaline Interchange (*.tsi)"
select 1136 0 closed
set-text 1148 ${WORKWIN}\exported.tss
click 1
window "Tessaline"
expect-window-text "File exists! Overwrite?"
click 7
gone "Tessaline"
window "Tessaline 1.1 - Code definition: Point"
click 1
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
