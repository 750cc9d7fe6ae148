# A filter that faults: the preview reports it, the dialog stays usable
# and the next change renders (and reports) again; OK's run faults too and
# the host gets an error result instead of going down.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Fault" nowait
window "Tessaline Error"
expect-window-text "The filter stopped: access violation in the main section at code offset 0."
click 1
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
slide 201 line-down
expect-text 301 "1"
window "Tessaline Error"
click 1
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled 1 1
click 1 nowait
window "Tessaline Error"
expect-window-text "The filter stopped: access violation in the main section at code offset 0."
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
