# Slider 1 (0..255, a page is 31) by every notification code, slider 2
# (-100..100, a page is 25) by typed values with clamping and by the arrow
# keys in its value field.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
expect-text IDC_SLIDER_LABEL2 "Depth:"
expect-enabled IDC_SLIDER1 1
expect-enabled IDC_SLIDER3 0
expect-enabled IDC_VALUE3 0
slide IDC_SLIDER1 page-down
expect-text IDC_VALUE1 "31"
slide IDC_SLIDER1 line-down
expect-text IDC_VALUE1 "32"
slide IDC_SLIDER1 line-up
expect-text IDC_VALUE1 "31"
slide IDC_SLIDER1 page-up
expect-text IDC_VALUE1 "0"
slide IDC_SLIDER1 line-up
slide IDC_SLIDER1 page-up
expect-text IDC_VALUE1 "0"
slide IDC_SLIDER1 bottom
slide IDC_SLIDER1 line-down
expect-text IDC_VALUE1 "255"
slide IDC_SLIDER1 top
expect-text IDC_VALUE1 "0"
slide IDC_SLIDER1 thumb-track 250
expect-text IDC_VALUE1 "250"
slide IDC_SLIDER1 page-down
expect-text IDC_VALUE1 "255"
slide IDC_SLIDER1 thumb-position 100
expect-text IDC_VALUE1 "100"
slide IDC_SLIDER1 end-track
slide IDC_SLIDER1 9
expect-text IDC_VALUE1 "100"

set-text IDC_VALUE2 "500"
expect-text IDC_VALUE2 "100"
slide IDC_SLIDER2 line-down
expect-text IDC_VALUE2 "100"
set-text IDC_VALUE2 "-500"
expect-text IDC_VALUE2 "-100"
set-text IDC_VALUE2 "abc"
expect-text IDC_VALUE2 "0"
keys IDC_VALUE2 up
expect-text IDC_VALUE2 "1"
keys IDC_VALUE2 shift+up
expect-text IDC_VALUE2 "26"
keys IDC_VALUE2 down down
expect-text IDC_VALUE2 "24"
keys IDC_VALUE2 shift+down
expect-text IDC_VALUE2 "-1"
keys IDC_VALUE2 shift+down shift+down shift+down shift+down down
expect-text IDC_VALUE2 "-100"
keys IDC_VALUE2 down
expect-text IDC_VALUE2 "-100"
type IDC_VALUE1 "7"
expect-text IDC_VALUE1 "255"
# Applied with the last values.
slide IDC_SLIDER1 thumb-track 50
set-text IDC_VALUE2 "-20"
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
