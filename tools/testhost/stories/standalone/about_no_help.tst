# No help file: no Help button. About shows the standalone's own box.
window "Ripple"
expect-visible 12 0
click 10
window "About..."
click 1
gone "About..."
window "Ripple"
click 2
gone "Ripple"
