# Dragging at 1:1 scrolls the unfiltered picture; far beyond either end it
# stops with the picture's first or last pixels at the view's edges
# (check_drag.py compares both screenshots with tiles.png).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 93
click 91 shift
drag 100 180 180 0 0
drag 100 180 180 0 0
wait-quiet
screenshot ${WORK}/end.png 100
drag 100 0 0 180 180
drag 100 0 0 180 180
wait-quiet
screenshot ${WORK}/start.png 100
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
