# A host without colorServices: a colour button opens the system's colour
# dialog on the button's colour, and what the user types there becomes the
# colour; Cancel there changes nothing. Colour 2 is picked with Shift from
# the preview at 1:1, as with any host: tiles.png's pixel (70, 50) is 70 50 60.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Colours"
click 401
window "Tessaline: Select Color"
expect-text 706 "0"
expect-text 707 "0"
expect-text 708 "0"
set-text 706 "10"
set-text 707 "200"
set-text 708 "30"
screenshot ${WORK}/system_picker.png
click 1
gone "Tessaline: Select Color"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-pixel 401 10 10 10 200 30
click 401
window "Tessaline: Select Color"
expect-text 706 "10"
expect-text 707 "200"
expect-text 708 "30"
set-text 706 "255"
click 2
gone "Tessaline: Select Color"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 91 shift
drag 100 20 20 180 180
wait-quiet
click 402 shift
move 100 5 6
left-click 100 70 50
expect-pixel 402 10 10 70 50 60
wait-quiet
screenshot ${WORK}/main_dialog.png
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
