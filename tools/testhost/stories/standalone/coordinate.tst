# The standalone's one coordinate, set by a right click in the preview at
# 1:1 (dragged to the top-left corner first); its marker shows at the point.
# The filter reads it with cdp(), one of the routines a standalone carries.
window "Point"
# With a help file named, the Help button shows.
expect-visible 12 1
click 91 shift
expect-text 110 "1:1"
drag 100 20 20 180 180
click 93
right-click 100 70 50
wait-quiet
screenshot ${WORK}/marker.png 100
click 93
wait-quiet
click 1
gone "Point"
