# Over an earlier installation that put the 64-bit plug-in into two
# folders: the one without a program keeps that kind, the one whose
# program is 32-bit gets the 32-bit plug-in now.
window "User Interaction Required"
click 6
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
expect-text 302 ${HOSTA}
expect-text 312 ${HOSTB}
click 600
click 1
window "Tessaline Installation - Plug-in for each Application"
expect-text 403 "64-bit plug-in"
expect-text 404 "no program found; installed here before as 64-bit"
expect-text 413 "32-bit plug-in"
expect-text 414 "paint.exe is a 32-bit program"
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
