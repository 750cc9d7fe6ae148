# uninst with no filter of the user's: one question, Yes, done.
window "Tessaline Uninstallation"
click 6
window "Tessaline Uninstallation"
expect-window-text "Tessaline was removed."
click 1
gone "Tessaline Uninstallation"
