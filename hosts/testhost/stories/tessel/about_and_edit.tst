# The About box, owned by the dialog, and Edit.., which opens the code
# definition dialog on the chosen filter's source; Cancel there leaves the
# main dialog as it was.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_ABOUT
window "Tessaline About...."
click IDOK
gone "Tessaline About...."
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "// Custom coordinate 1 as a colour: x and y modulo 256, their high parts in blue.\r\nR = cdp(0, 0) % 256;\r\nG = cdp(0, 1) % 256;\r\nB = 100 + cdp(0, 0) / 256 * 16 + cdp(0, 1) / 256;\r\n"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "Point"
expect-enabled IDOK 1
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
