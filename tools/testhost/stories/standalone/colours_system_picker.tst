# colours_two in a host without colorServices: colour 1 comes from the
# system's colour dialog, opened on the stored colour (black at first);
# colour 2 is picked from the preview at 1:1 with Shift: tiles.png's pixel
# (70, 50), 70 50 60.
window "Colours"
click 401
window "Tessaline: Select Color"
expect-text 706 "0"
set-text 706 "10"
set-text 707 "200"
set-text 708 "30"
click 1
gone "Tessaline: Select Color"
window "Colours"
expect-pixel 401 10 10 10 200 30
click 91 shift
drag 100 20 20 180 180
click 402 shift
move 100 5 6
left-click 100 70 50 shift
expect-pixel 402 10 10 70 50 60
wait-quiet
screenshot ${WORK}/standalone_colours.png
click 1
gone "Colours"
