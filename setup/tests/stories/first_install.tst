# A first installation: no earlier copy, so no question; the dialog offers
# the defaults, the user names the folders and one host folder, keeps the
# sample filters and installs.
window "Tessaline Installation - License Agreement"
expect-text IDC_LICENSE_QUESTION "Do you agree to these Conditions?"
screenshot ${SHOTS}/tsinst1.jpg
click IDOK
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR "C:\\Tessel"
expect-text IDC_FILTERS_DIR "C:\\Tessel\\Filters"
expect-text IDC_HOST1_DIR ""
expect-text IDC_HOST2_DIR ""
expect-text IDC_HOST3_DIR ""
expect-text IDC_HOST4_DIR ""
expect-checked IDC_SAMPLES 1
screenshot ${SHOTS}/tsinst2.jpg
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST1_DIR ${HOST1}
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
screenshot ${SHOTS}/completed.png
click IDOK
gone "Tessaline Installation"
