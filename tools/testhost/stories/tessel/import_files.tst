# Import through the system's open dialog: a source file, a Filter Factory
# file, a source that looks like one (asked, answered Yes) and an
# interchange file. A source or Filter Factory text leaves OK off until it
# is compiled; an interchange file brings its checked code and OK at once,
# and stored with OK, the main dialog applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
expect-enabled 1 1
click 201
window "Load Tessaline Source"
set-text 1148 ${WORKWIN}\invert.tss
click 1
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text 110 "R = 255 - r; G = 255 - g; B = b / 2;"
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
click 203
expect-enabled 1 1
# A Filter Factory file, chosen by its type.
click 201
window "Load Tessaline Source"
select 1136 1 closed
set-text 1148 ${WORKWIN}\example_join.afs
click 1
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text 110 "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
# A source file whose text begins like a Filter Factory file: asked first.
click 201
window "Load Tessaline Source"
select 1136 0 closed
set-text 1148 ${WORKWIN}\join.tss
click 1
window "Tessaline"
expect-window-text "File seems to be an .afs-file! Import in Adobe's format?"
click 6
gone "Tessaline"
window "Tessaline 1.1 - Code definition: Point"
expect-text 110 "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n"
# An interchange file: its code comes along, OK at once.
click 201
window "Load Tessaline Source"
select 1136 2 closed
set-text 1148 ${WORKWIN}\invert.tsi
click 1
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text 110 "R = 255 - r; G = 255 - g; B = b / 2;"
expect-enabled 1 1
expect-pixel 98 6 6 220 245 220
click 1
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 1
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
