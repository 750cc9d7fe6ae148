# On a 64-bit Windows: a folder of a 32-bit host and one of a 64-bit host.
# After the folder dialog setup shows the plug-in it chose for each, with
# the program that told it; the user installs as offered.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
set-text 302 ${HOST32}
set-text 312 ${HOST64}
click 1
window "Tessaline Installation - Plug-in for each Application"
expect-text 401 "Directory &1:"
expect-text 402 ${HOST32}
expect-text 403 "32-bit plug-in"
expect-text 404 "paint.exe is a 32-bit program"
expect-text 411 "Directory &2:"
expect-text 412 ${HOST64}
expect-text 413 "64-bit plug-in"
expect-text 414 "Photoshop.exe is a 64-bit program"
expect-visible 421 0
expect-visible 433 0
screenshot ${SHOTS}/kinds.png
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
