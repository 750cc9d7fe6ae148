# Cancel in the folder dialog asks; No returns to the dialog, Cancel again
# and Yes end setup without installing.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
expect-text 202 "C:\\Tessel"
click 2
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click 7
window "Tessaline Installation"
expect-text 202 "C:\\Tessel"
click 2
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click 6
gone "Tessaline Installation"
