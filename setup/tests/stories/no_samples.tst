# The user clears "Install sample filters?": the installation completes
# without them.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
click 600
expect-checked 600 0
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
