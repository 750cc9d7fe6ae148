# Without tsdemos.tsd: the demo message, then a completion message that
# says the sample filters were not installed.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
click IDOK
window "Tessaline Installation Error" 60000
expect-window-text "Could not install the demo filters!\n"
click IDOK
window "Tessaline Installation"
expect-window-text "Installation was completed with errors:\n- The sample filters were not installed: tsdemos.tsd cannot be opened.\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
