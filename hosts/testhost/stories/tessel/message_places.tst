# Each compile error selects what it is about once its box is closed: the
# division by 0 on a middle line, the same in the init section, a label that
# is not defined on the last line; a syntax error (a decimal number) keeps
# the character at the scan position, and the list's second line says what
# to fix. A warning is listed with its one "Warning:". Offsets count the
# field's CR LF line breaks; the typed blank goes to the end of the text.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
set-text IDC_SOURCE "R = r;\r\nR = r / 0;\r\nG = g;"
type IDC_SOURCE " "
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(2) Division by constant 0 not allowed!\n"
screenshot ${WORK}/division_box.png
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-focus IDC_SOURCE
expect-selection IDC_SOURCE 12 17
expect-list IDC_MESSAGES 1 "(2) ERROR: Division by constant 0 not allowed!"
expect-enabled IDOK 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 220 220
screenshot ${WORK}/division_selected.png
set-text IDC_SOURCE "init {\r\n  q = 1;\r\n  q /= 0;\r\n}\r\nR = q;"
type IDC_SOURCE " "
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(3) Division by constant 0 not allowed!\n"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-selection IDC_SOURCE 20 26
expect-list IDC_MESSAGES 1 "(3) ERROR: Division by constant 0 not allowed!"
set-text IDC_SOURCE "R = 1;\r\nG = 2;\r\ngoto away;"
type IDC_SOURCE " "
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(3) Label \"away\" is not defined!\n"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-selection IDC_SOURCE 16 26
set-text IDC_SOURCE "R = r;\r\nR = 0.3 * r;"
type IDC_SOURCE " "
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(2) syntax error\nnumbers are whole numbers: write 3 * r / 10 for 0.3 * r\n"
screenshot ${WORK}/decimal_box.png
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Point"
expect-selection IDC_SOURCE 14 15
expect-list-count IDC_MESSAGES 3
expect-list IDC_MESSAGES 1 "(2) ERROR: syntax error"
expect-list IDC_MESSAGES 2 "numbers are whole numbers: write 3 * r / 10 for 0.3 * r"
screenshot ${WORK}/decimal_number.png
set-text IDC_SOURCE "R = r;\r\nx = 5;"
type IDC_SOURCE " "
click IDC_COMPILE
expect-list IDC_MESSAGES 1 "Warning: Assignment to predefined variable \"x\" is a possible error cause!"
expect-list IDC_MESSAGES 2 "Compilation completed!"
expect-enabled IDOK 1
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
