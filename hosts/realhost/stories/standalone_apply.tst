# A standalone filter's dialog inside the host: the user moves its first
# slider, ticks its check box, looks at the plain picture in the preview
# and applies it.
window "Ripple"
expect-text IDC_VALUE1 "4"
slide IDC_SLIDER1 thumb-position 20
expect-text IDC_VALUE1 "20"
click IDC_CHECK1
expect-checked IDC_CHECK1 1
click IDC_FILTERING
expect-checked IDC_FILTERING 0
wait-quiet
screenshot ${WORK}/standalone_plain.png IDC_PREVIEW
click IDC_FILTERING
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click IDOK
gone "Ripple"
