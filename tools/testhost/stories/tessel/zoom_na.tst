# A host without sampling support: the zoom shows "N/A" and its buttons are off.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
expect-text 110 "N/A"
expect-enabled 91 0
expect-enabled 92 0
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
