# An interchange file whose code is not what its source compiles to: the
# code is refused with a message, the source field shows the file's text,
# and OK stays off until it is compiled.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
expect-enabled 1 1
click 201
window "Load Tessaline Source"
select 1136 2 closed
set-text 1148 ${WORKWIN}\interchange_forged.tsi
click 1
window "Tessaline Error"
expect-window-text "The code in this file does not match its source text!\nThe source was loaded; please compile it."
click 1
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-enabled 1 0
expect-pixel 98 6 6 250 240 200
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 0
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
