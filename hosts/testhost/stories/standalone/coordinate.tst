# The standalone's one coordinate, set by a right click in the preview at
# 1:1 (dragged to the top-left corner first); its marker shows at the point.
# The filter reads it with cdp(), one of the routines a standalone carries.
window "Point"
# With a help file named, the Help button shows.
expect-visible IDC_HELP_BUTTON 1
click IDC_ZOOM_IN shift
expect-text IDC_ZOOM_LABEL "1:1"
drag IDC_PREVIEW 20 20 180 180
click IDC_FILTERING
right-click IDC_PREVIEW 70 50
wait-quiet
screenshot ${WORK}/marker.png IDC_PREVIEW
click IDC_FILTERING
wait-quiet
click IDOK
gone "Point"
