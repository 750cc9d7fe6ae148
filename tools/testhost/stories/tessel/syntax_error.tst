# A syntax error: the error box names the line, the list shows it, and once
# the box is closed the focus is in the source with the character at the
# compiler's scan position (the one after "*") selected; the status picture
# is the red cross and OK stays off. An error the code generator reports at
# the end of the text only shows its box. A corrected source compiles.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
set-text 110 "R = r;\r\nG = g +* 2;\r\nB = b;"
type 110 " "
expect-enabled 1 0
click 203
window "Tessaline Error"
expect-window-text "(2) syntax error\n"
click 1
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-focus 110
expect-selection 110 16 17
expect-list-count 120 2
expect-list 120 0 "Starting Compilation..."
expect-list 120 1 "(2) ERROR: syntax error"
expect-enabled 1 0
expect-pixel 98 6 6 250 220 220
screenshot ${WORK}/code_dialog_error.png
set-text 110 "R = r;\r\nG = 1 / 0;"
type 110 " "
expect-pixel 98 6 6 250 240 200
keys 110 ctrl+home
expect-selection 110 0 0
click 203
window "Tessaline Error"
expect-window-text "(2) Division by constant 0 not allowed!\n"
click 1
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-selection 110 0 0
expect-list 120 1 "(2) ERROR: Division by constant 0 not allowed!"
set-text 110 "R = r;\r\nG = g * 2;\r\nB = b;"
click 203
expect-list 120 1 "Compilation completed!"
expect-enabled 1 1
expect-pixel 98 6 6 220 245 220
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
