# Host folder 1 does not exist: the copy there fails, and the completion
# message says so instead of "completed OK".
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST1_DIR ${HOST1}
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed with errors:\n- tessel.8bf (32-bit) could not be copied to ${MISSING}.\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
