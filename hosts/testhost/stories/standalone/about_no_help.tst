# No help file: no Help button. About shows the standalone's own box.
window "Ripple"
expect-visible IDC_HELP_BUTTON 0
click IDC_ABOUT
window "About..."
click IDOK
gone "About..."
window "Ripple"
click IDCANCEL
gone "Ripple"
