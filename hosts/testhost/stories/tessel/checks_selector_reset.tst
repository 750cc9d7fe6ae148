# The check boxes and the selector reach the filter; Reset brings the
# sliders back to their defaults and leaves the boxes and the selector.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
expect-enabled IDC_SELECTOR_LABEL 1
expect-enabled IDC_SELECTOR 1
expect-text IDC_SELECTOR "None"
select IDC_SELECTOR 2
expect-text IDC_SELECTOR "Two"
select IDC_SELECTOR "One"
expect-text IDC_SELECTOR "One"
select IDC_SELECTOR "Two"
expect-text IDC_CHECK1 "Check 1"
expect-checked IDC_CHECK1 0
click IDC_CHECK1
expect-checked IDC_CHECK1 1
click IDC_CHECK3
click IDC_CHECK2
click IDC_CHECK2
expect-checked IDC_CHECK2 0
expect-checked IDC_CHECK3 1
set-text IDC_VALUE1 "77"
set-text IDC_VALUE2 "-9"
click IDC_RESET
expect-text IDC_VALUE1 "0"
expect-text IDC_VALUE2 "0"
expect-checked IDC_CHECK1 1
expect-text IDC_SELECTOR "Two"
set-text IDC_VALUE1 "9"
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
