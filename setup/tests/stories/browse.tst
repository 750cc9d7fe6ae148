# Browse starts the folder browser on the folder in the edit to its left,
# shows the chosen folder in its status line, and OK puts it into the edit.
window "Tessaline Installation - License Agreement"
click 1
window "Tessaline Installation"
set-text 302 ${START}
click 303
window "Browse for Folder"
screenshot ${SHOTS}/browse.png
expect-window-text ${START}
click 1
gone "Browse for Folder"
window "Tessaline Installation"
expect-text 302 ${START}
click 2
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click 6
gone "Tessaline Installation"
