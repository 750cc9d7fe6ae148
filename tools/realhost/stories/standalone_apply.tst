# A standalone filter's dialog inside the host: the user moves its first
# slider, ticks its check box and applies it.
window "Ripple"
expect-text 301 "4"
slide 201 thumb-position 20
expect-text 301 "20"
click 501
expect-checked 501 1
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click 1
gone "Ripple"
