# A user picks a filter of the library, moves both of its sliders (one by
# its page keys, one by typing a value) and applies it. The preview shows
# the filtered picture as the host hands it over and draws it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Controls"
expect-text 102 "Depth:"
slide 201 page-down
expect-text 301 "31"
wait-quiet
screenshot ${WORK}/preview.png 100
set-text 302 "-20"
expect-text 302 "-20"
wait-quiet
screenshot ${WORK}/main_dialog.png
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
