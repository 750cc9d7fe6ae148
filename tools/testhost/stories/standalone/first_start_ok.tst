# The first start of a new standalone made from examples/ripple.tss: every
# slider starts at 0 brought into its range (4 for 4..60, -10 for -100..-10),
# only the controls the filter has are shown, and OK stores the values.
window "Ripple"
expect-text 301 "4"
expect-text 302 "-10"
expect-text 501 "Mirror"
expect-checked 501 0
expect-visible 203 0
expect-visible 103 0
expect-visible 308 0
expect-visible 502 0
expect-visible 400 0
expect-visible 401 0
expect-visible 12 0
expect-text 110 "1:2"
slide 201 thumb-position 20
expect-text 301 "20"
click 501
wait-quiet
screenshot ${WORK}/standalone_dialog.png
click 1
gone "Ripple"
