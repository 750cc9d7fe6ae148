# The first record of tsdemos.tsd (Swirl) holds code that its source does
# not compile to: setup installs it compiled from its source, and the
# completion message says so.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST1_DIR ${HOST1}
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \n- The sample filter \"Swirl\" held code that is not what its source compiles to; it was installed compiled from its source.\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
screenshot ${SHOTS}/forged_sample_done.png
click IDOK
gone "Tessaline Installation"
