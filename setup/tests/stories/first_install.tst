# A first installation: no earlier copy, so no question; the dialog offers
# the defaults, the user names the folders and one host folder, keeps the
# sample filters and installs.
window "Tessaline Installation - License Agreement"
expect-text 101 "Do you agree to these Conditions?"
screenshot ${SHOTS}/tsinst1.jpg
click 1
window "Tessaline Installation"
expect-text 202 "C:\\Tessel"
expect-text 212 "C:\\Tessel\\Filters"
expect-text 302 ""
expect-text 312 ""
expect-text 322 ""
expect-text 332 ""
expect-checked 600 1
screenshot ${SHOTS}/tsinst2.jpg
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
set-text 302 ${HOST1}
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
