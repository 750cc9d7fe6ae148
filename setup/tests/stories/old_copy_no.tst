# No to the question about an earlier installation ends setup at once.
window "User Interaction Required"
expect-window-text "The installation program found an old copy of the program. \nTessaline will use the old settings unless you uninstall it \nwith the UNINST utility. If you press YES, SETUP will continue \nto install with the old settings! \nDo you want to continue with SETUP?"
click IDNO
gone "User Interaction Required"
