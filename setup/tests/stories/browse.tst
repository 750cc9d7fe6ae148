# Browse starts the folder browser on the folder in the edit to its left,
# shows the chosen folder in its status line, and OK puts it into the edit.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
set-text IDC_HOST1_DIR ${START}
click IDC_HOST1_BROWSE
window "Browse for Folder"
screenshot ${SHOTS}/browse.png
expect-window-text ${START}
click IDOK
gone "Browse for Folder"
window "Tessaline Installation"
expect-text IDC_HOST1_DIR ${START}
click IDCANCEL
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click IDYES
gone "Tessaline Installation"
