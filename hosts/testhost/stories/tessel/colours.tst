# Colours through the host's colour picker, which opens on the button's
# colour (a cancelled one changes nothing), and colour 2 picked with Shift
# from the preview at 1:1: tiles.png's pixel (70, 50) is 70 50 60. The
# filter offers two colours: buttons 3 to 6 are off and open nothing.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Colours"
expect-enabled IDC_COLOUR2 1
expect-enabled IDC_COLOUR3 0
expect-enabled IDC_COLOUR6 0
reset-counts
click IDC_COLOUR3
expect-count pickers 0
colour 10 200 30
click IDC_COLOUR1
expect-picker 0 0 0 " Tessaline: Select Color"
click IDC_COLOUR1
expect-picker 10 200 30
colour cancel
click IDC_COLOUR2
expect-picker 0 0 0
click IDC_ZOOM_IN shift
drag IDC_PREVIEW 20 20 180 180
wait-quiet
click IDC_COLOUR2 shift
move IDC_PREVIEW 5 6
left-click IDC_PREVIEW 70 50
click IDC_COLOUR2
expect-picker 70 50 60
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
