# Over an earlier installation that put the 64-bit plug-in into two
# folders: the one without a program keeps that kind, the one whose
# program is 32-bit gets the 32-bit plug-in now.
window "User Interaction Required"
click IDYES
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
expect-text IDC_HOST1_DIR ${HOSTA}
expect-text IDC_HOST2_DIR ${HOSTB}
click IDC_SAMPLES
click IDOK
window "Tessaline Installation - Plug-in for each Application"
expect-text IDC_KIND1_CHOICE "64-bit plug-in"
expect-text IDC_KIND1_REASON "no program found; installed here before as 64-bit"
expect-text IDC_KIND2_CHOICE "32-bit plug-in"
expect-text IDC_KIND2_REASON "paint.exe is a 32-bit program"
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
