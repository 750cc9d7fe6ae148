# A failing check ends the host with the script line that failed.
window "Probe Dialog"
slide 120 page-down
# The trackbar shows 10, not 11:
expect-text 121 "11"
click 1
