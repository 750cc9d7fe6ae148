# A filter with two custom colours: only buttons 1 and 2 are shown; they ask
# the host's colour picker, which opens on the stored colour (black at first).
window "Colours"
expect-visible 400 1
expect-visible 401 1
expect-visible 402 1
expect-visible 403 0
expect-visible 406 0
colour 10 200 30
click 401
expect-picker 0 0 0 " Tessaline: Select Color"
colour 70 50 60
click 402
expect-picker 0 0 0
wait-quiet
click 1
gone "Colours"
