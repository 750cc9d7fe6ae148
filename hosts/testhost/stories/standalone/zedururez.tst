# The template's own filter: one slider, Size, from 1 to 100; nothing else.
window "Zedururez"
expect-text IDC_SLIDER_LABEL1 "Size:"
expect-text IDC_VALUE1 "1"
expect-visible IDC_SLIDER2 0
expect-visible IDC_CHECK1 0
expect-visible IDC_CHECK2 0
expect-visible IDC_COLOUR_LABEL 0
expect-visible IDC_HELP_BUTTON 0
click IDC_ZOOM_IN shift
expect-text IDC_ZOOM_LABEL "1:1"
slide IDC_SLIDER1 thumb-position 12
expect-text IDC_VALUE1 "12"
wait-quiet
screenshot ${WORK}/zedururez_dialog.png
click IDOK
gone "Zedururez"
