# Zoom steps and their limits on the 256 x 256 picture (it fits at 1:2),
# with Shift to the ends; then the coordinate set by a right click at 1:1
# and cleared by Ctrl + right click: the filter sees (-1, -1). (The story
# that applies Swirl checks a point that stays set.) With two coordinates,
# each right click moves on to the next radio button. The marker shows at
# the point and is gone once cleared (check_preview.py, Filtering off).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
expect-text 110 "1:2"
click 92
expect-text 110 "1:2"
click 91
expect-text 110 "1:1"
click 91
expect-text 110 "2:1"
click 91
expect-text 110 "3:1"
click 92
expect-text 110 "2:1"
click 92 shift
expect-text 110 "1:2"
click 91 shift
expect-text 110 "1:1"
click 92
click 91
expect-text 110 "1:1"
drag 100 20 20 180 180
expect-enabled 802 1
expect-enabled 803 0
expect-checked 801 1
click 93
right-click 100 70 50
wait-quiet
screenshot ${WORK}/marker.png 100
expect-checked 802 1
expect-checked 801 0
click 801
right-click 100 30 40 ctrl
expect-checked 802 1
wait-quiet
screenshot ${WORK}/cleared.png 100
click 93
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
