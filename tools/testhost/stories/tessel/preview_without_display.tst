# A host without displayPixels: the plug-in draws the preview itself, plain
# with Filtering off and filtered with it on, and never calls the host to draw.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
wait-quiet
reset-counts
slide 201 line-down
slide 201 line-down
wait-quiet
expect-text 301 "2"
click 93
expect-checked 93 0
wait-quiet
screenshot ${WORK}/plain.png 100
click 93
expect-checked 93 1
wait-quiet
screenshot ${WORK}/filtered.png 100
expect-count displays 0
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
