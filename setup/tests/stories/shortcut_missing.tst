# The Start-menu shortcut to the manual cannot be made: the installation
# still succeeds, and the completion message names the missing shortcut.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \n- The Start menu shortcut \"Tessaline Manual\" could not be made in ${MENU}.\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
screenshot ${SHOTS}/shortcut_missing.png
click IDOK
gone "Tessaline Installation"
