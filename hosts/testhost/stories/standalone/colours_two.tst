# A filter with two custom colours: only buttons 1 and 2 are shown. Colour 1
# comes from the host's colour picker, which opens on the stored colour
# (black at first); colour 2 is picked from the preview at 1:1 with Shift:
# a plain click there only drags, picking goes on, and the click with Shift
# takes tiles.png's pixel (70, 50), 70 50 60.
window "Colours"
expect-visible IDC_COLOUR_LABEL 1
expect-visible IDC_COLOUR1 1
expect-visible IDC_COLOUR2 1
expect-visible IDC_COLOUR3 0
expect-visible IDC_COLOUR6 0
colour 10 200 30
click IDC_COLOUR1
expect-picker 0 0 0 " Tessaline: Select Color"
click IDC_ZOOM_IN shift
drag IDC_PREVIEW 20 20 180 180
click IDC_COLOUR2 shift
move IDC_PREVIEW 5 6
left-click IDC_PREVIEW 10 10
move IDC_PREVIEW 40 40
left-click IDC_PREVIEW 70 50 shift
colour cancel
click IDC_COLOUR2
expect-picker 70 50 60
wait-quiet
click IDOK
gone "Colours"
