# "Compile while typing" switched off in the compiler options: typing
# compiles nothing until Compile, and Cancel keeps what Compile made, as
# without the option.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Flat"
until expect-pixel IDC_PREVIEW 96 96 200 40 40
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Flat"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-checked IDC_COMPILE_WHILE_TYPING 1
click IDC_COMPILE_WHILE_TYPING
expect-checked IDC_COMPILE_WHILE_TYPING 0
screenshot ${WORK}/options.png
click IDOK
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Flat"
type IDC_SOURCE " B = 90 +* 2;"
wait-quiet
expect-list-count IDC_MESSAGES 0
expect-pixel IDC_STATUS_PICTURE 6 6 250 240 200
expect-selection IDC_SOURCE 37 37
screenshot ${WORK}/typed.png
click IDC_COMPILE
window "Tessaline Error"
expect-window-text "(1) syntax error\nunexpected '*' after '+', expecting a number, a name or '('\n"
click IDOK
gone "Tessaline Error"
window "Tessaline 1.1 - Code definition: Flat"
expect-list IDC_MESSAGES 1 "(1) ERROR: syntax error"
set-text IDC_SOURCE "R = 200; G = 40; B = 92;"
click IDC_COMPILE
expect-list IDC_MESSAGES 1 "Compilation completed!"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Flat"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
until expect-pixel IDC_PREVIEW 96 96 200 40 92
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
