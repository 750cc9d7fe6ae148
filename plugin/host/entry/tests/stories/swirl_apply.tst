# A user picks the swirl from the library, sets its strength by typing
# (300 is clamped to the slider's 255) and its radius with the slider,
# waits for the preview, and applies it with OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Swirl"
expect-enabled 1 1
set-text 301 "300"
expect-text 301 "255"
slide 202 thumb-track 60
expect-text 302 "60"
wait-quiet
screenshot ${SHOTS}/story_swirl.png
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
