# Colour 1 through the host's colour picker: its answer reaches the
# button and the filter; colour 2 is cancelled
# and stays black.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Colours"
expect-enabled IDC_COLOUR2 1
colour 10 200 30
click IDC_COLOUR1
expect-pixel IDC_COLOUR1 7 6 10 200 30
colour cancel
click IDC_COLOUR2
expect-pixel IDC_COLOUR2 7 6 0 0 0
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
