# A filter the 32-bit build stored (swirl_32.tsi, with its 32-bit code) made
# into a standalone of the build's kind: the two sliders set, OK applies it.
window "Swirl32"
expect-text IDC_VALUE1 "0"
slide IDC_SLIDER1 thumb-position 60
expect-text IDC_VALUE1 "60"
slide IDC_SLIDER2 thumb-position 50
expect-text IDC_VALUE2 "50"
wait-quiet
screenshot ${WORK}/library_dialog.png
click IDOK
gone "Swirl32"
