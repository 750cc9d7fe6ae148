# A host without colorServices: a colour button opens the system's colour
# dialog on the button's colour, and what the user types there becomes the
# colour; Cancel there changes nothing. Colour 2 is picked with Shift from
# the preview at 1:1, as with any host: tiles.png's pixel (70, 50) is 70 50 60.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Colours"
click IDC_COLOUR1
window "Tessaline: Select Color"
expect-text 706 "0"
expect-text 707 "0"
expect-text 708 "0"
set-text 706 "10"
set-text 707 "200"
set-text 708 "30"
screenshot ${WORK}/system_picker.png
click IDOK
gone "Tessaline: Select Color"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-pixel IDC_COLOUR1 10 10 10 200 30
click IDC_COLOUR1
window "Tessaline: Select Color"
expect-text 706 "10"
expect-text 707 "200"
expect-text 708 "30"
set-text 706 "255"
click IDCANCEL
gone "Tessaline: Select Color"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDC_ZOOM_IN shift
drag IDC_PREVIEW 20 20 180 180
wait-quiet
click IDC_COLOUR2 shift
move IDC_PREVIEW 5 6
left-click IDC_PREVIEW 70 50
expect-pixel IDC_COLOUR2 10 10 70 50 60
wait-quiet
screenshot ${WORK}/main_dialog.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
