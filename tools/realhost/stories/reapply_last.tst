# The dialog opens again later in the same process: it shows the filter and
# the slider values of the last run, and OK applies them again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 "Controls"
expect-text 301 "31"
expect-text 302 "-20"
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
