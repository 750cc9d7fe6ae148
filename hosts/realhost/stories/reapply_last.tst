# The dialog opens again later in the same process: it shows the filter and
# the slider values of the last run, and OK applies them again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "Controls"
expect-text IDC_VALUE1 "31"
expect-text IDC_VALUE2 "-20"
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
