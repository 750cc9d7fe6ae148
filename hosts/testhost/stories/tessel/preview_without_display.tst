# A host without displayPixels: the plug-in draws the preview itself, plain
# with Filtering off and filtered with it on, and never calls the host to draw.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
wait-quiet
reset-counts
slide IDC_SLIDER1 line-down
slide IDC_SLIDER1 line-down
wait-quiet
expect-text IDC_VALUE1 "2"
click IDC_FILTERING
expect-checked IDC_FILTERING 0
wait-quiet
screenshot ${WORK}/plain.png IDC_PREVIEW
click IDC_FILTERING
expect-checked IDC_FILTERING 1
wait-quiet
screenshot ${WORK}/filtered.png IDC_PREVIEW
expect-count displays 0
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
