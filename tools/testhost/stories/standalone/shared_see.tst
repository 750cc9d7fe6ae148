# The second file (another filter, the same group and name) opens with the
# value the first one stored: they share one settings key.
window "Shared"
expect-text 301 "25"
click 1
gone "Shared"
