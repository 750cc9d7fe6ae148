# The template's own filter: one slider, Size, from 1 to 100; nothing else.
window "Zedururez"
expect-text 101 "Size:"
expect-text 301 "1"
expect-visible 202 0
expect-visible 501 0
expect-visible 502 0
expect-visible 400 0
expect-visible 12 0
click 91 shift
expect-text 110 "1:1"
slide 201 thumb-position 12
expect-text 301 "12"
wait-quiet
screenshot ${WORK}/zedururez_dialog.png
click 1
gone "Zedururez"
