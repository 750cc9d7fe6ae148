# Zoom steps and their limits on the 256 x 256 picture (it fits at 1:2),
# with Shift to the ends; then the coordinate set by a right click at 1:1
# and cleared by Ctrl + right click: the filter sees (-1, -1). (The story
# that applies Swirl checks a point that stays set.) With two coordinates,
# each right click moves on to the next radio button. The marker shows at
# the point and is gone once cleared (check_preview.py, Filtering off).
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
expect-text IDC_ZOOM_LABEL "1:2"
click IDC_ZOOM_OUT
expect-text IDC_ZOOM_LABEL "1:2"
click IDC_ZOOM_IN
expect-text IDC_ZOOM_LABEL "1:1"
click IDC_ZOOM_IN
expect-text IDC_ZOOM_LABEL "2:1"
click IDC_ZOOM_IN
expect-text IDC_ZOOM_LABEL "3:1"
click IDC_ZOOM_OUT
expect-text IDC_ZOOM_LABEL "2:1"
click IDC_ZOOM_OUT shift
expect-text IDC_ZOOM_LABEL "1:2"
click IDC_ZOOM_IN shift
expect-text IDC_ZOOM_LABEL "1:1"
click IDC_ZOOM_OUT
click IDC_ZOOM_IN
expect-text IDC_ZOOM_LABEL "1:1"
drag IDC_PREVIEW 20 20 180 180
expect-enabled IDC_COORDINATE2 1
expect-enabled IDC_COORDINATE3 0
expect-checked IDC_COORDINATE1 1
click IDC_FILTERING
right-click IDC_PREVIEW 70 50
wait-quiet
screenshot ${WORK}/marker.png IDC_PREVIEW
expect-checked IDC_COORDINATE2 1
expect-checked IDC_COORDINATE1 0
click IDC_COORDINATE1
right-click IDC_PREVIEW 30 40 ctrl
expect-checked IDC_COORDINATE2 1
wait-quiet
screenshot ${WORK}/cleared.png IDC_PREVIEW
click IDC_FILTERING
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
