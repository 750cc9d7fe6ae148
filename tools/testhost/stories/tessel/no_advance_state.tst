# A broken host without advanceState: the preview says so when it first
# paints and again after a change, the dialog still works, and OK ends in a
# clear message instead of a run over no picture.
window "Filter Error"
expect-window-text "Error -123 in advanceState!\nInternal error - please report to the authors!"
click 1
gone "Filter Error"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Swirl"
expect-enabled 1 1
window "Filter Error"
screenshot ${WORK}/advance_error.png
click 1
gone "Filter Error"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 1
window "Tessaline Error"
expect-window-text "The host did not hand over the picture (result -123): the filter cannot run."
screenshot ${WORK}/no_picture.png
click 1
gone "Tessaline Error"
