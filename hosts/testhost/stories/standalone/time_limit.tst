# An endless filter: the standalone's preview gives up after 2 s (the
# authoring plug-in waits 15 s) and crosses the view out; the dialog still
# answers.
window "Endless"
timeout 20000
stopwatch
idle
wait-quiet 300
expect-elapsed-below 10000
screenshot ${WORK}/crossed.png IDC_PREVIEW
command IDCANCEL
gone "Endless"
