# The first of two standalones with one group and name stores slider 1.
window "Shared"
slide 201 thumb-position 25
expect-text 301 "25"
click 1
gone "Shared"
