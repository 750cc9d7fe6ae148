# The user goes Back from the plug-in choices to the folders, which are as
# entered, installs again and takes the 32-bit plug-in for a folder whose
# program is 64-bit.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST4_DIR ${HOST}
click IDC_SAMPLES
click IDOK
window "Tessaline Installation - Plug-in for each Application"
expect-text IDC_KIND1_LABEL "Directory &4:"
expect-text IDC_KIND1_CHOICE "64-bit plug-in"
click IDCANCEL
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR ${INSTALL}
expect-text IDC_HOST4_DIR ${HOST}
expect-checked IDC_SAMPLES 0
click IDOK
window "Tessaline Installation - Plug-in for each Application"
expect-list-count IDC_KIND1_CHOICE 2
select IDC_KIND1_CHOICE "32-bit plug-in"
expect-text IDC_KIND1_CHOICE "32-bit plug-in"
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
