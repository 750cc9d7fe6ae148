# Import through the system's open dialog: a source file, a Filter Factory
# file, a source that looks like one (asked, answered Yes) and an
# interchange file. A source or Filter Factory text leaves OK off until it
# is compiled; an interchange file brings its checked code and OK at once,
# and stored with OK, the main dialog applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
expect-enabled IDOK 1
click IDC_IMPORT
window "Load Tessaline Source"
set-text 1148 ${WORKWIN}\invert.tss
click IDOK
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "R = 255 - r; G = 255 - g; B = b / 2;"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
click IDC_COMPILE
expect-enabled IDOK 1
# A Filter Factory file, chosen by its type.
click IDC_IMPORT
window "Load Tessaline Source"
select 1136 1 closed
set-text 1148 ${WORKWIN}\example_join.afs
click IDOK
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
# A source file whose text begins like a Filter Factory file: asked first.
click IDC_IMPORT
window "Load Tessaline Source"
select 1136 0 closed
set-text 1148 ${WORKWIN}\join.tss
click IDOK
window "Tessaline"
expect-window-text "File seems to be an .afs-file! Import in Adobe's format?"
click IDYES
gone "Tessaline"
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"
# An interchange file: its code comes along, OK at once.
click IDC_IMPORT
window "Load Tessaline Source"
select 1136 2 closed
set-text 1148 ${WORKWIN}\invert.tsi
click IDOK
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "R = 255 - r; G = 255 - g; B = b / 2;"
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
click IDOK
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
