# colours_two in a host without colorServices: colour 1 comes from the
# system's colour dialog, opened on the stored colour (black at first);
# colour 2 is picked from the preview at 1:1 with Shift: tiles.png's pixel
# (70, 50), 70 50 60.
window "Colours"
click IDC_COLOUR1
window "Tessaline: Select Color"
expect-text 706 "0"
set-text 706 "10"
set-text 707 "200"
set-text 708 "30"
click IDOK
gone "Tessaline: Select Color"
window "Colours"
expect-pixel IDC_COLOUR1 10 10 10 200 30
click IDC_ZOOM_IN shift
drag IDC_PREVIEW 20 20 180 180
click IDC_COLOUR2 shift
move IDC_PREVIEW 5 6
left-click IDC_PREVIEW 70 50 shift
expect-pixel IDC_COLOUR2 10 10 70 50 60
wait-quiet
screenshot ${WORK}/standalone_colours.png
click IDOK
gone "Colours"
