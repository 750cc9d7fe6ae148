# The probe's dialog driven as a user would: every kind of input the test
# host offers, checked through what the dialog shows; OK then inverts the
# picture (checked by check_inverted.py).
window "Probe Dialog"
expect-text 160 "Host: 0"
expect-checked 140 1

# A posted EN_CHANGE (768) is handled like the field's own: the dialog
# echoes the (still empty) name.
command 101 768
expect-text 102 "Name: "
# Typing a name: the dialog echoes each change.
set-text 101 "Swirl"
expect-text 102 "Name: Swirl"
type 101 "y"
expect-text 102 "Name: Swirly"

# The trackbar by notification code, by its own keys, and clamped at the ends.
slide 120 page-down
expect-text 121 "10"
slide 120 line-down
expect-text 121 "11"
slide 120 thumb-track 57
expect-text 121 "57"
keys 120 left left
expect-text 121 "55"
slide 120 bottom
slide 120 line-down
expect-text 121 "100"
keys 120 home
expect-text 121 "0"

# A long job that looks at the queue (as a render does) ends as soon as a
# slider moves: the posted notification waits in the queue while the host
# thread is busy.
wait-quiet 300
reset-counts
click 190 nowait
wait-count advances 1
stopwatch
slide 120 page-down
expect-elapsed-below 5000
expect-text 191 "interrupted"
expect-text 121 "10"
slide 120 top

# A drop-down list, by index and by text.
select 180 2
expect-text 181 "sel 2"
expect-text 180 "Three"
select 180 "One"
expect-text 181 "sel 0"

# A question in a message box: No keeps the value, Yes resets it.
slide 120 page-down
click 170
window "Probe"
expect-window-text "Reset the slider?"
click 7
window "Probe Dialog"
expect-text 121 "10"
click 170
window "Probe"
click 6
gone "Probe"
window "Probe Dialog"
expect-text 121 "0"

# The host's colour picker: it opens on the current colour, answers the
# script's colour, and a cancelled picker leaves the colour alone.
colour 0 0 255
click 110
expect-picker 10 20 30 " Probe: Select Color"
expect-text 111 "0,0,255"
colour cancel
click 110
expect-picker 0 0 255
expect-text 111 "0,0,255"

# Shift-click: picking mode; the next click into the preview takes the
# pattern's colour there (image pixel (4, 2) at 1:1).
click 110 shift
expect-text 111 "picking"
left-click 130 4 2
expect-text 111 "13,12,6"

# Zoom: plain 1:2, Shift 4:1, Ctrl 1:1; right clicks report image points.
click 150
expect-text 151 "1:2"
right-click 130 10 7
expect-text 131 "20,14"
click 150 shift
expect-text 151 "4:1"
right-click 130 10 7
expect-text 131 "2,1"
right-click 130 10 7 ctrl
expect-text 131 "none"

# Dragging at 4:1 (the picture is 244 x 188 preview pixels) scrolls by the
# mouse's way, and stops at the picture's edge.
drag 130 60 60 20 30
expect-text 132 "scroll 40,30"
drag 130 20 20 100 120
expect-text 132 "scroll 0,0"
screenshot ${SHOTS}/probe_dialog_4to1.png
click 150 ctrl
expect-text 151 "1:1"
# What displayPixels drew, read back from the screen (check_story.py).
wait-quiet 300
screenshot ${SHOTS}/probe_preview.png 130

# Every change drew the preview through displayPixels; when nothing moves
# any more, nothing more is drawn.
wait-quiet 300
reset-counts
wait-quiet 500
expect-count displays 0
click 140
expect-checked 140 0
wait-quiet 300
expect-count displays 1
click 140
expect-checked 140 1
expect-enabled 1 1
expect-visible 130 1
screenshot ${SHOTS}/probe_dialog.png
click 1
gone "Probe Dialog"
