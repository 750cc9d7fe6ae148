# The About box, owned by the dialog, and Edit.., which in this version says
# that the code definition dialog comes later; the dialog goes on as before.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 10
window "Tessaline About...."
click 1
gone "Tessaline About...."
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 131
window "Tessaline"
expect-window-text "The code definition dialog comes with a later version of Tessaline."
click 1
gone "Tessaline"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 "Point"
expect-enabled 1 1
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
