# An interchange file whose code is not what its source compiles to: the
# code is refused with a message, the source field shows the file's text,
# and OK stays off until it is compiled.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
expect-enabled IDOK 1
click IDC_IMPORT
window "Load Tessaline Source"
select 1136 2 closed
set-text 1148 ${WORKWIN}\interchange_forged.tsi
click IDOK
window "Tessaline Error"
expect-window-text "The code in this file does not match its source text!\nThe source was loaded; please compile it."
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 0
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
