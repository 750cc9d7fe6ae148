# Cancel after changing the sliders and a box: the dialog leaves the picture
# alone but remembers the filter and its settings.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
set-text IDC_VALUE1 "66"
set-text IDC_VALUE2 "-12"
click IDC_CHECK2
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
