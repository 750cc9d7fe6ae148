# Without tsdemos.tsd: the demo message, then a completion message that
# says the sample filters were not installed.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
click 1
window "Tessaline Installation Error" 60000
expect-window-text "Could not install the demo filters!\n"
click 1
window "Tessaline Installation"
expect-window-text "Installation was completed with errors:\n- The sample filters were not installed: tsdemos.tsd cannot be opened.\nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
