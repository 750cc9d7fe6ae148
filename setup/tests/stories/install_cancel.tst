# Cancel in the folder dialog asks; No returns to the dialog, Cancel again
# and Yes end setup without installing.
window "Tessaline Installation - License Agreement"
click IDOK
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR "C:\\Tessel"
click IDCANCEL
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click IDNO
window "Tessaline Installation"
expect-text IDC_INSTALL_DIR "C:\\Tessel"
click IDCANCEL
window "Tessaline Installation"
expect-window-text "Do you really want to cancel?"
click IDYES
gone "Tessaline Installation"
