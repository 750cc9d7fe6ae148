# The settings were made by a plug-in copied into a host folder by hand, at
# its first start: setup asks about the old copy, offers the plug-in's module
# folder and its folder as host folder 1, and the default install folder
# (the host folder is no install folder); the user names one and installs.
window "User Interaction Required"
click IDYES
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR "C:\\Tessel"
expect-text IDC_FILTERS_DIR ${MODULES}
expect-text IDC_HOST1_DIR ${HOST}
expect-text IDC_HOST2_DIR ""
set-text IDC_INSTALL_DIR ${INSTALL}
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
