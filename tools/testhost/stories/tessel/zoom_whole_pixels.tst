# A host that samples only by whole pixels: zooming in stops at 1:1.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
expect-text 110 "1:2"
click 91
click 91
expect-text 110 "1:1"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
