# A user picks a filter of the library, moves both of its sliders (one by
# its page keys, one by typing a value) and applies it. The preview shows
# the filtered picture as the host hands it over and draws it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
expect-text IDC_SLIDER_LABEL2 "Depth:"
slide IDC_SLIDER1 page-down
expect-text IDC_VALUE1 "31"
wait-quiet
screenshot ${WORK}/preview.png IDC_PREVIEW
set-text IDC_VALUE2 "-20"
expect-text IDC_VALUE2 "-20"
wait-quiet
screenshot ${WORK}/main_dialog.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
