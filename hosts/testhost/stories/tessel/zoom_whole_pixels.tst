# A host that samples only by whole pixels: zooming in stops at 1:1.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
expect-text IDC_ZOOM_LABEL "1:2"
click IDC_ZOOM_IN
click IDC_ZOOM_IN
expect-text IDC_ZOOM_LABEL "1:1"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
