# The About box, owned by the dialog, and Edit.., which opens the code
# definition dialog on the chosen filter's source; Cancel there leaves the
# main dialog as it was.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 10
window "Tessaline About...."
click 1
gone "Tessaline About...."
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 131
window "Tessaline 1.1 - Code definition: Point"
expect-text 110 "// Custom coordinate 1 as a colour: x and y modulo 256, their high parts in blue.\r\nR = cdp(0, 0) % 256;\r\nG = cdp(0, 1) % 256;\r\nB = 100 + cdp(0, 0) / 256 * 16 + cdp(0, 1) / 256;\r\n"
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 "Point"
expect-enabled 1 1
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
