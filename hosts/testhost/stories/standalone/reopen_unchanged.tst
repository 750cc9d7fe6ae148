# The next opening reads the settings again: nothing was stored, so the
# sliders show their starting values.
window "Ripple"
expect-text IDC_VALUE1 "4"
expect-text IDC_VALUE2 "-10"
click IDCANCEL
gone "Ripple"
