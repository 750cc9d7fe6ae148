# The check boxes and the selector reach the filter; Reset brings the
# sliders back to their defaults and leaves the boxes and the selector.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
expect-enabled 600 1
expect-enabled 601 1
expect-text 601 "None"
select 601 2
expect-text 601 "Two"
select 601 "One"
expect-text 601 "One"
select 601 "Two"
expect-text 501 "Check 1"
expect-checked 501 0
click 501
expect-checked 501 1
click 503
click 502
click 502
expect-checked 502 0
expect-checked 503 1
set-text 301 "77"
set-text 302 "-9"
click 610
expect-text 301 "0"
expect-text 302 "0"
expect-checked 501 1
expect-text 601 "Two"
set-text 301 "9"
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
