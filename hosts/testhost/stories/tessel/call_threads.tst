# The dialog's renders and the final run share the worker threads of the
# host's call: a render that input stops leaves them able to render the
# next filter, and the host (--no-threads-left) finds none of them still
# running once a selector call has returned.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
wait-quiet
reset-counts
select IDC_FILTER_LIST "Endless" nowait
# The render has begun once it asks for its view; choosing Swirl then ends
# it at once, far short of the 15 s limit.
wait-count advances 1
stopwatch
select IDC_FILTER_LIST "Swirl"
expect-elapsed-below 10000
wait-quiet
screenshot ${WORK}/swirl.png IDC_PREVIEW
slide IDC_SLIDER1 thumb-position 40
expect-text IDC_VALUE1 "40"
wait-quiet
screenshot ${WORK}/swirl_40.png IDC_PREVIEW
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
