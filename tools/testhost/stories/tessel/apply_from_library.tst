# A user opens the dialog with nothing chosen yet, picks Swirl from the
# library, sets its strength and centre, and applies it: the picture equals
# `tessel run` of swirl.tss with the same slider and point.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 ""
expect-enabled 1 0
select 130 "Swirl"
expect-text 130 "Swirl"
expect-enabled 1 1
# At 1:1 and scrolled to the top-left corner, a preview point is an image point.
click 91 shift
expect-text 110 "1:1"
drag 100 20 20 180 180
right-click 100 70 50
expect-checked 801 1
set-text 301 "40"
expect-text 301 "40"
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
