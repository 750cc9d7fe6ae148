# A filter that faults: the preview reports it, the dialog stays usable
# and the next change renders (and reports) again; OK's run faults too and
# the host gets an error result instead of going down.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Fault" nowait
window "Tessaline Error"
expect-window-text "The filter stopped: access violation in the main section at code offset 0."
click IDOK
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
slide IDC_SLIDER1 line-down
expect-text IDC_VALUE1 "1"
window "Tessaline Error"
click IDOK
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDOK 1
click IDOK nowait
window "Tessaline Error"
expect-window-text "The filter stopped: access violation in the main section at code offset 0."
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
