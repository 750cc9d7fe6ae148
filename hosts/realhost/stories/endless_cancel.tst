# An endless filter in the preview: after 15 s the preview gives up with its
# red "Time Limit Exceeded", the dialog still answers, and Cancel leaves the
# picture as it was. The host's thread is back only once the render has
# given up, so `idle` waits for the end of the render.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
timeout 45000
stopwatch
select IDC_FILTER_LIST "Endless" nowait
wait-quiet 1500
idle
expect-elapsed-below 40000
timeout 10000
wait-quiet 300
screenshot ${WORK}/time_limit.png IDC_PREVIEW
click IDC_CHECK1
expect-checked IDC_CHECK1 1
command IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
