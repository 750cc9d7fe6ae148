# On a 64-bit Windows: a folder of a 32-bit host and one of a 64-bit host.
# After the folder dialog setup shows the plug-in it chose for each, with
# the program that told it; the user installs as offered.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_INSTALL_DIR ${INSTALL}
set-text IDC_FILTERS_DIR ${FILTERS}
set-text IDC_HOST1_DIR ${HOST32}
set-text IDC_HOST2_DIR ${HOST64}
click IDOK
window "Tessaline Installation - Plug-in for each Application"
expect-text IDC_KIND1_LABEL "Directory &1:"
expect-text IDC_KIND1_FOLDER ${HOST32}
expect-text IDC_KIND1_CHOICE "32-bit plug-in"
expect-text IDC_KIND1_REASON "paint.exe is a 32-bit program"
expect-text IDC_KIND2_LABEL "Directory &2:"
expect-text IDC_KIND2_FOLDER ${HOST64}
expect-text IDC_KIND2_CHOICE "64-bit plug-in"
expect-text IDC_KIND2_REASON "Photoshop.exe is a 64-bit program"
expect-visible IDC_KIND3_LABEL 0
expect-visible IDC_KIND4_CHOICE 0
screenshot ${SHOTS}/kinds.png
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \nPlease read the HTML manual for further information: ${INSTALL}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
