# The picture for the README: Swirl around the picture's centre in the live
# preview at 1:2, its two sliders set, then applied.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Swirl"
expect-text IDC_SLIDER_LABEL1 "Strength:"
set-text IDC_VALUE1 "120"
set-text IDC_VALUE2 "40"
right-click IDC_PREVIEW 96 96
wait-quiet
screenshot ${WORK}/main_dialog.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
