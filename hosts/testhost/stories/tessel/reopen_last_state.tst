# Opened again, the dialog shows what Cancel left, and OK applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "Controls"
expect-text IDC_VALUE1 "66"
expect-text IDC_VALUE2 "-12"
expect-checked IDC_CHECK2 1
expect-enabled IDOK 1
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
