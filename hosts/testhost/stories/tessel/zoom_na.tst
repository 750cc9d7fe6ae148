# A host without sampling support: the zoom shows "N/A" and its buttons are off.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
expect-text IDC_ZOOM_LABEL "N/A"
expect-enabled IDC_ZOOM_IN 0
expect-enabled IDC_ZOOM_OUT 0
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
