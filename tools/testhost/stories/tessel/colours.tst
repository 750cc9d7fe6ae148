# Colours through the host's colour picker, which opens on the button's
# colour (a cancelled one changes nothing), and colour 2 picked with Shift
# from the preview at 1:1: tiles.png's pixel (70, 50) is 70 50 60. The
# filter offers two colours: buttons 3 to 6 are off and open nothing.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Colours"
expect-enabled 402 1
expect-enabled 403 0
expect-enabled 406 0
reset-counts
click 403
expect-count pickers 0
colour 10 200 30
click 401
expect-picker 0 0 0 " Tessaline: Select Color"
click 401
expect-picker 10 200 30
colour cancel
click 402
expect-picker 0 0 0
click 91 shift
drag 100 20 20 180 180
wait-quiet
click 402 shift
move 100 5 6
left-click 100 70 50
click 402
expect-picker 70 50 60
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
