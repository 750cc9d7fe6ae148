# A standalone filter's dialog inside the host: the user moves its first
# slider, ticks its check box, looks at the plain picture in the preview
# and applies it.
window "Ripple"
expect-text 301 "4"
slide 201 thumb-position 20
expect-text 301 "20"
click 501
expect-checked 501 1
click 93
expect-checked 93 0
wait-quiet
screenshot ${WORK}/standalone_plain.png 100
click 93
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click 1
gone "Ripple"
