# The first start of a new standalone made from examples/ripple.tss: every
# slider starts at 0 brought into its range (4 for 4..60, -10 for -100..-10),
# only the controls the filter has are shown, and OK stores the values.
window "Ripple"
expect-text IDC_VALUE1 "4"
expect-text IDC_VALUE2 "-10"
expect-text IDC_CHECK1 "Mirror"
expect-checked IDC_CHECK1 0
expect-visible IDC_SLIDER3 0
expect-visible IDC_SLIDER_LABEL3 0
expect-visible IDC_VALUE8 0
expect-visible IDC_CHECK2 0
expect-visible IDC_COLOUR_LABEL 0
expect-visible IDC_COLOUR1 0
expect-visible IDC_HELP_BUTTON 0
expect-text IDC_ZOOM_LABEL "1:2"
slide IDC_SLIDER1 thumb-position 20
expect-text IDC_VALUE1 "20"
click IDC_CHECK1
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click IDOK
gone "Ripple"
