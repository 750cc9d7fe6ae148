# Slider 1 (0..255, a page is 31) by every notification code, slider 2
# (-100..100, a page is 25) by typed values with clamping and by the arrow
# keys in its value field.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
expect-text 102 "Depth:"
expect-enabled 201 1
expect-enabled 203 0
expect-enabled 303 0
slide 201 page-down
expect-text 301 "31"
slide 201 line-down
expect-text 301 "32"
slide 201 line-up
expect-text 301 "31"
slide 201 page-up
expect-text 301 "0"
slide 201 line-up
slide 201 page-up
expect-text 301 "0"
slide 201 bottom
slide 201 line-down
expect-text 301 "255"
slide 201 top
expect-text 301 "0"
slide 201 thumb-track 250
expect-text 301 "250"
slide 201 page-down
expect-text 301 "255"
slide 201 thumb-position 100
expect-text 301 "100"
slide 201 end-track
slide 201 9
expect-text 301 "100"

set-text 302 "500"
expect-text 302 "100"
slide 202 line-down
expect-text 302 "100"
set-text 302 "-500"
expect-text 302 "-100"
set-text 302 "abc"
expect-text 302 "0"
keys 302 up
expect-text 302 "1"
keys 302 shift+up
expect-text 302 "26"
keys 302 down down
expect-text 302 "24"
keys 302 shift+down
expect-text 302 "-1"
keys 302 shift+down shift+down shift+down shift+down down
expect-text 302 "-100"
keys 302 down
expect-text 302 "-100"
type 301 "7"
expect-text 301 "255"
# Applied with the last values.
slide 201 thumb-track 50
set-text 302 "-20"
wait-quiet
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
