# An earlier installation: setup asks, the user goes on, the dialog shows
# the old folders; the user clears host folder 2 and installs.
window "User Interaction Required"
click IDYES
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR ${OLD}
expect-text IDC_FILTERS_DIR ${OLDFILTERS}
expect-text IDC_HOST1_DIR ${HOSTA}
expect-text IDC_HOST2_DIR ${HOSTB}
set-text IDC_HOST2_DIR ""
click IDOK
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \n- The sample filter \"Swirl\" was not installed: your own filter of that name was kept.\n- The sample filter \"Ripple\" was not installed: its module file dravikdm02 belongs to your filter \"Green off\".\nPlease read the HTML manual for further information: ${OLD}\\fxref3.htm"
click IDOK
gone "Tessaline Installation"
