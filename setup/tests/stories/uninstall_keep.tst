# uninst asks once, then asks about the user's own filter: No keeps it.
window "Tessaline Uninstallation"
click IDYES
window "Tessaline Uninstallation"
expect-window-text "Your library holds 1 filter(s) of your own. Do you want to remove them too?\nNo keeps them and their module files in ${FILTERSDIR}."
click IDNO
window "Tessaline Uninstallation"
expect-window-text "Tessaline was removed."
click IDOK
gone "Tessaline Uninstallation"
