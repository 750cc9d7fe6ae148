# On a 32-bit Windows there is nothing to choose: no plug-in dialog, and the
# completion message says that the 64-bit host's folder got the 32-bit plug-in.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST1_DIR ${HOST}
click IDC_SAMPLES
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \n- ${HOST} got the 32-bit plug-in, though Photoshop.exe is a 64-bit program: this Windows runs 32-bit programs only.\nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
