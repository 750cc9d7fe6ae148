# The picture for the README: Swirl around the picture's centre in the live
# preview at 1:2, its two sliders set, then applied.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Swirl"
expect-text 101 "Strength:"
set-text 301 "120"
set-text 302 "40"
right-click 100 96 96
wait-quiet
screenshot ${WORK}/main_dialog.png
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
