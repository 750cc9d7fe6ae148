# Opened again, the dialog shows what Cancel left, and OK applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 "Controls"
expect-text 301 "66"
expect-text 302 "-12"
expect-checked 502 1
expect-enabled 1 1
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
