# A user picks the swirl from the library, sets its strength by typing
# (1200 is clamped to the end of the range swirl.tss declares, 1000; then 500) and its radius with the slider,
# waits for the preview, and applies it with OK.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Swirl"
expect-enabled IDOK 1
set-text IDC_VALUE1 "1200"
expect-text IDC_VALUE1 "1000"
set-text IDC_VALUE1 "500"
expect-text IDC_VALUE1 "500"
slide IDC_SLIDER2 thumb-track 60
expect-text IDC_VALUE2 "60"
wait-quiet
screenshot ${SHOTS}/story_swirl.png
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
