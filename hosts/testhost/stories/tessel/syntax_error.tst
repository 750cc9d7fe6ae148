# A syntax error: the error box names the line and says what was found, the
# list shows both lines, and once the box is closed the focus is in the
# source with the character at the compiler's scan position (the one after
# "*") selected; the status picture is the red cross and OK stays off. An
# error the code generator reports selects its construct. A corrected source
# compiles.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
set-text IDC_SOURCE "R = r;\r\nG = g +* 2;\r\nB = b;"
type IDC_SOURCE " "
expect-enabled IDOK 0
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(2) syntax error\nunexpected '*' after '+', expecting a number, a name or '('\n"
screenshot ${WORK}/syntax_box.png
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-focus IDC_SOURCE
expect-selection IDC_SOURCE 16 17
expect-list-count IDC_MESSAGES 3
expect-list IDC_MESSAGES 0 "Starting Compilation..."
expect-list IDC_MESSAGES 1 "(2) ERROR: syntax error"
expect-list IDC_MESSAGES 2 "unexpected '*' after '+', expecting a number, a name or '('"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 220 220
screenshot ${WORK}/code_dialog_error.png
set-text IDC_SOURCE "R = r;\r\nG = 1 / 0;"
type IDC_SOURCE " "
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
keys IDC_SOURCE ctrl+home
expect-selection IDC_SOURCE 0 0
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(2) Division by constant 0 not allowed!\n"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-selection IDC_SOURCE 12 17
expect-list IDC_MESSAGES 1 "(2) ERROR: Division by constant 0 not allowed!"
set-text IDC_SOURCE "R = r;\r\nG = g * 2;\r\nB = b;"
click IDC_COMPILE
expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-enabled IDOK 1
expect-pixel IDC_STATUS_PICTURE 6 6 220 245 220
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
