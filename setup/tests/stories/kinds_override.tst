# The user goes Back from the plug-in choices to the folders, which are as
# entered, installs again and takes the 32-bit plug-in for a folder whose
# program is 64-bit.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 202 ${INSTALL}
set-text 212 ${FILTERS}
set-text 332 ${HOST}
click 600
click 1
window "Tessaline Installation - Plug-in for each Application"
expect-text 401 "Directory &4:"
expect-text 403 "64-bit plug-in"
click 2
window "Tessaline Installation"
expect-text 202 ${INSTALL}
expect-text 332 ${HOST}
expect-checked 600 0
click 1
window "Tessaline Installation - Plug-in for each Application"
expect-list-count 403 2
select 403 "32-bit plug-in"
expect-text 403 "32-bit plug-in"
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
