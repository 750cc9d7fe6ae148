# uninst asks once, then asks about the user's own filter: No keeps it.
window "Tessaline Uninstallation"
click 6
window "Tessaline Uninstallation"
expect-window-text "Your library holds 1 filter(s) of your own. Do you want to remove them too?\nNo keeps them and their module files in ${FILTERSDIR}."
click 7
window "Tessaline Uninstallation"
expect-window-text "Tessaline was removed."
click 1
gone "Tessaline Uninstallation"
