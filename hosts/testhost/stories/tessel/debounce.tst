# Two quick slider moves give one filtered render; with Filtering off the
# preview shows the plain picture, and back on the filter again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Controls"
wait-quiet
reset-counts
slide IDC_SLIDER1 line-down
slide IDC_SLIDER1 line-down
wait-quiet
expect-count advances 1
expect-count displays 1
expect-text IDC_VALUE1 "2"
click IDC_FILTERING
expect-checked IDC_FILTERING 0
wait-quiet
screenshot ${WORK}/plain.png IDC_PREVIEW
click IDC_FILTERING
expect-checked IDC_FILTERING 1
wait-quiet
screenshot ${WORK}/filtered.png IDC_PREVIEW
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
