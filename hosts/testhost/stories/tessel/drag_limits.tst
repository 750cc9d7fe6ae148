# Dragging at 1:1 scrolls the unfiltered picture; far beyond either end it
# stops with the picture's first or last pixels at the view's edges
# (check_drag.py compares both screenshots with tiles.png).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_FILTERING
click IDC_ZOOM_IN shift
drag IDC_PREVIEW 180 180 0 0
drag IDC_PREVIEW 180 180 0 0
wait-quiet
screenshot ${WORK}/end.png IDC_PREVIEW
drag IDC_PREVIEW 0 0 180 180
drag IDC_PREVIEW 0 0 180 180
wait-quiet
screenshot ${WORK}/start.png IDC_PREVIEW
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
