# The user clears "Install sample filters?": the installation completes
# without them.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
click IDC_SAMPLES
expect-checked IDC_SAMPLES 0
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
