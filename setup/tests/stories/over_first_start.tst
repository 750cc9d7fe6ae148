# The settings were made by a plug-in copied into a host folder by hand, at
# its first start: setup asks about the old copy, offers the plug-in's module
# folder and its folder as host folder 1, and the default install folder
# (the host folder is no install folder); the user names one and installs.
window "User Interaction Required"
click 6
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
expect-text 202 "C:\\Tessel"
expect-text 212 ${MODULES}
expect-text 302 ${HOST}
expect-text 312 ""
set-text 202 ${INSTALL}
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
