# A broken host without advanceState: the preview says so when it first
# paints and again after a change, the dialog still works, and OK ends in a
# clear message instead of a run over no picture.
window "Filter Error"
expect-window-text "Error -123 in advanceState!\nInternal error - please report to the authors!"
click IDOK
gone "Filter Error"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Swirl"
expect-enabled IDOK 1
window "Filter Error"
screenshot ${WORK}/advance_error.png
click IDOK
gone "Filter Error"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDOK
window "Tessaline Error"
expect-window-text "The host did not hand over the picture (result -123): the filter cannot run."
screenshot ${WORK}/no_picture.png
click IDOK
gone "Tessaline Error"
