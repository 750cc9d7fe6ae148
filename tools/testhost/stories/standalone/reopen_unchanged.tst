# The next opening reads the settings again: nothing was stored, so the
# sliders show their starting values.
window "Ripple"
expect-text 301 "4"
expect-text 302 "-10"
click 2
gone "Ripple"
