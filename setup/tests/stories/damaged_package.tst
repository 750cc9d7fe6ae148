# The fifth record of tsdemos.tsd claims more data than the file holds:
# setup names it, and the completion message reports the damage.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
click IDOK
window "Tessaline Installation Error" 60000
expect-window-text "The sample filter package tsdemos.tsd is damaged (record 5: the data length 3000 exceeds the rest of the file).\nThe sample filters from there on were not installed."
click IDOK
window "Tessaline Installation"
expect-window-text "Installation was completed with errors:\n- The sample filter package is damaged (record 5: the data length 3000 exceeds the rest of the file).\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
