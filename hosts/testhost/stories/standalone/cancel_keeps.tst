# Moving a slider and cancelling stores nothing.
window "Ripple"
expect-text IDC_VALUE1 "4"
slide IDC_SLIDER1 thumb-position 30
expect-text IDC_VALUE1 "30"
click IDCANCEL
gone "Ripple"
