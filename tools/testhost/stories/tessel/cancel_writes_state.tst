# Cancel after changing the sliders and a box: the dialog leaves the picture
# alone but remembers the filter and its settings.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
set-text 301 "66"
set-text 302 "-12"
click 502
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
