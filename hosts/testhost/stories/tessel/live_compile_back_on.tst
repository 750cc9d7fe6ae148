# The next start remembers the option switched off; switched on again, the
# typing compiles at once.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Flat"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Flat"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-checked IDC_COMPILE_WHILE_TYPING 0
click IDC_COMPILE_WHILE_TYPING
click IDOK
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Flat"
type IDC_SOURCE " B = 90;"
until expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-enabled IDOK 1
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Flat"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
