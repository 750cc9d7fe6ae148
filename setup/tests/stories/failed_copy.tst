# Host folder 1 does not exist: the copy there fails, and the completion
# message says so instead of "completed OK".
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
set-text 302 ${HOST1}
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed with errors:\n- tessel.8bf (32-bit) could not be copied to ${MISSING}.\nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
