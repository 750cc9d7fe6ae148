# Moving a slider and cancelling stores nothing.
window "Ripple"
expect-text 301 "4"
slide 201 thumb-position 30
expect-text 301 "30"
click 2
gone "Ripple"
