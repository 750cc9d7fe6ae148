# A filter the 32-bit build stored (swirl_32.tsi, with its 32-bit code) made
# into a standalone of the build's kind: the two sliders set, OK applies it.
window "Swirl32"
expect-text 301 "0"
slide 201 thumb-position 60
expect-text 301 "60"
slide 202 thumb-position 50
expect-text 302 "50"
wait-quiet
screenshot ${WORK}/library_dialog.png
click 1
gone "Swirl32"
