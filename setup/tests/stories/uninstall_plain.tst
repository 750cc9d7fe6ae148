# uninst with no filter of the user's: one question, Yes, done.
window "Tessaline Uninstallation"
click IDYES
window "Tessaline Uninstallation"
expect-window-text "Tessaline was removed."
click IDOK
gone "Tessaline Uninstallation"
