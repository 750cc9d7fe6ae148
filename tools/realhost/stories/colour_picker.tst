# Colour 1 through the host's colour picker: its answer reaches the
# button and the filter; colour 2 is cancelled
# and stays black.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Colours"
expect-enabled 402 1
colour 10 200 30
click 401
expect-pixel 401 7 6 10 200 30
colour cancel
click 402
expect-pixel 402 7 6 0 0 0
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
