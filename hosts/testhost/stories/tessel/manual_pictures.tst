# The manual's pictures of the code definition and compiler options
# dialogs: Swirl opened with Edit.., compiled, its options shown; then
# everything is cancelled.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Swirl"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Swirl"
click IDC_COMPILE
expect-list IDC_MESSAGES 1 "Compilation completed!"
expect-enabled IDOK 1
screenshot ${WORK}/tscode.jpg
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-text IDC_SLIDER1_NAME "Strength:"
screenshot ${WORK}/tsoption.jpg
click IDCANCEL
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Swirl"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Swirl"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
