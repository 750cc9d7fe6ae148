# A filter with two custom colours: only buttons 1 and 2 are shown. Colour 1
# comes from the host's colour picker, which opens on the stored colour
# (black at first); colour 2 is picked from the preview at 1:1 with Shift:
# a plain click there only drags, picking goes on, and the click with Shift
# takes tiles.png's pixel (70, 50), 70 50 60.
window "Colours"
expect-visible 400 1
expect-visible 401 1
expect-visible 402 1
expect-visible 403 0
expect-visible 406 0
colour 10 200 30
click 401
expect-picker 0 0 0 " Tessaline: Select Color"
click 91 shift
drag 100 20 20 180 180
click 402 shift
move 100 5 6
left-click 100 10 10
move 100 40 40
left-click 100 70 50 shift
colour cancel
click 402
expect-picker 70 50 60
wait-quiet
click 1
gone "Colours"
