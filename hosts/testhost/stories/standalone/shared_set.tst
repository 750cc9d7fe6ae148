# The first of two standalones with one group and name stores slider 1.
window "Shared"
slide IDC_SLIDER1 thumb-position 25
expect-text IDC_VALUE1 "25"
click IDOK
gone "Shared"
