# The manual's pictures of the code definition and compiler options
# dialogs: Swirl opened with Edit.., compiled, its options shown; then
# everything is cancelled.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Swirl"
click 131
window "Tessaline 1.1 - Code definition: Swirl"
click 203
expect-list 120 1 "Compilation completed!"
expect-enabled 1 1
screenshot ${WORK}/tscode.jpg
click 205
window "Tessaline - Compiler Options"
expect-text 112 "Strength:"
screenshot ${WORK}/tsoption.jpg
click 2
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Swirl"
click 2
gone "Tessaline 1.1 - Code definition: Swirl"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
