# A standalone made from a source that declares its controls: the declared
# sliders and check box with their labels and ranges, and those the code
# reads; the others are not shown. Sliders start at 0 brought into range.
window "Declared"
expect-text IDC_SLIDER_LABEL1 "Strength:"
expect-text IDC_SLIDER_LABEL3 "Third:"
expect-text IDC_SLIDER_LABEL5 "Slider 5:"
expect-visible IDC_SLIDER2 0
expect-visible IDC_SLIDER4 0
expect-visible IDC_SLIDER6 0
expect-text IDC_VALUE1 "0"
expect-text IDC_VALUE3 "0"
set-text IDC_VALUE1 "500"
expect-text IDC_VALUE1 "100"
set-text IDC_VALUE3 "-20"
expect-text IDC_VALUE3 "-10"
expect-visible IDC_CHECK1 0
expect-text IDC_CHECK2 "Flip"
expect-visible IDC_COLOUR1 1
expect-visible IDC_COLOUR3 0
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click IDOK
gone "Declared"
