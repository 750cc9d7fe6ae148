# A user opens the dialog with nothing chosen yet, picks Swirl from the
# library, sets its strength and centre, and applies it: the picture equals
# `tessel run` of swirl.tss with the same slider and point.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST ""
expect-enabled IDOK 0
select IDC_FILTER_LIST "Swirl"
expect-text IDC_FILTER_LIST "Swirl"
expect-enabled IDOK 1
# At 1:1 and scrolled to the top-left corner, a preview point is an image point.
click IDC_ZOOM_IN shift
expect-text IDC_ZOOM_LABEL "1:1"
drag IDC_PREVIEW 20 20 180 180
right-click IDC_PREVIEW 70 50
expect-checked IDC_COORDINATE1 1
set-text IDC_VALUE1 "40"
expect-text IDC_VALUE1 "40"
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
