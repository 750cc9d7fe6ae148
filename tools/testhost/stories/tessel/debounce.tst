# Two quick slider moves give one filtered render; with Filtering off the
# preview shows the plain picture, and back on the filter again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
wait-quiet
reset-counts
slide 201 line-down
slide 201 line-down
wait-quiet
expect-count advances 1
expect-count displays 1
expect-text 301 "2"
click 93
expect-checked 93 0
wait-quiet
screenshot ${WORK}/plain.png 100
click 93
expect-checked 93 1
wait-quiet
screenshot ${WORK}/filtered.png 100
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
