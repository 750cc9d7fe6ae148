# An endless filter: the preview gives up after 15 s with its red text
# "Time Limit Exceeded" (check_preview.py finds it) and the dialog still
# answers; a slider moved during the next render ends that one at once.
# The bounds leave room for a busy machine: well past the 15 s limit, and
# well short of it for the render that the slider ends.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
# The dialog's first preview is drawn before the story counts anything.
wait-quiet
reset-counts
timeout 45000
stopwatch
select IDC_FILTER_LIST "Endless" nowait
# The render begins when the debounce timer fires (at most 1 s later); once
# it runs, the host thread is back only when the render has given up.
wait-quiet 1500
idle
wait-count displays 1
expect-elapsed-below 30000
timeout 10000
wait-quiet 300
screenshot ${WORK}/time_limit.png IDC_PREVIEW
reset-counts
click IDC_CHECK1
expect-checked IDC_CHECK1 1
wait-count advances 1
stopwatch
slide IDC_SLIDER1 line-down
wait-count displays 1
expect-elapsed-below 10000
expect-text IDC_VALUE1 "1"
# Cancel, posted as a command, ends the render that the move started.
command IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
