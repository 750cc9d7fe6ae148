# An earlier installation: setup asks, the user goes on, the dialog shows
# the old folders; the user clears host folder 2 and installs.
window "User Interaction Required"
click 6
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
expect-text 202 ${OLD}
expect-text 212 ${OLDFILTERS}
expect-text 302 ${HOSTA}
expect-text 312 ${HOSTB}
set-text 312 ""
click 1
window "Tessaline Installation" 60000
expect-window-text "Installation was completed OK! \n- The sample filter \"Swirl\" was not installed: your own filter of that name was kept.\n- The sample filter \"Ripple\" was not installed: its module file dravikdm02 belongs to your filter \"Green off\".\nPlease read the HTML manual for further information."
click 1
gone "Tessaline Installation"
