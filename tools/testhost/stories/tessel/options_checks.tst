# The compiler options: each check of OK with its message, the dialog kept
# open after each; then what was accepted comes back when the options open
# again, reaches the main dialog's controls (the empty label, the three
# selector lines, the counts) and is stored with the filter. A cancelled
# browse for the background keeps the field as it was.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
click 131
window "Tessaline 1.1 - Code definition: Point"
click 205
window "Tessaline - Compiler Options"
expect-text 100 "256"
expect-text 119 "0"
set-text 100 "255"
click 1
window "Tessaline Error"
expect-window-text "Storage size out of range!"
click 1
window "Tessaline - Compiler Options"
set-text 100 "65536"
click 1
window "Tessaline Error"
expect-window-text "Storage size out of range!"
click 1
window "Tessaline - Compiler Options"
set-text 100 "65535"
set-text 115 "zero"
click 1
window "Tessaline Error"
expect-window-text "Error in numeric input!"
click 1
window "Tessaline - Compiler Options"
set-text 115 "0"
set-text 117 "0"
click 1
window "Tessaline Error"
expect-window-text "Invalid slider range (-32768..32767, lo<hi)!"
click 1
window "Tessaline - Compiler Options"
set-text 115 "-32768"
set-text 117 "32767"
set-text 201 "7"
click 1
window "Tessaline Error"
expect-window-text "Invalid number of colors (0..6)"
click 1
window "Tessaline - Compiler Options"
set-text 201 "2"
set-text 115 "0"
set-text 117 "255"
set-text 119 "10:300"
click 1
window "Tessaline Error"
expect-window-text "Default values outside range!"
click 1
window "Tessaline - Compiler Options"
set-text 119 "10:20"
set-text 129 "300"
set-text 139 ""
set-text 132 ""
set-text 135 "-32768"
set-text 137 "32767"
click 601
set-text 602 "One\r\nTwo\r\nThree"
set-text 301 "7"
click 1
window "Tessaline Error"
expect-window-text "Invalid number of coordinates (0..6)"
click 1
window "Tessaline - Compiler Options"
set-text 301 "2"
set-text 100 "256"
# Browse: a chosen file fills the field, a cancelled browse leaves it.
click 702
window "Load Background file"
select 1136 1 closed
set-text 1148 ${WORKWIN}\settings.reg
click 1
gone "Load Background file"
window "Tessaline - Compiler Options"
expect-text 701 ${WORKWIN}\settings.reg
click 702
window "Load Background file"
click 2
gone "Load Background file"
window "Tessaline - Compiler Options"
expect-text 701 ${WORKWIN}\settings.reg
set-text 701 ""
click 1
gone "Tessaline - Compiler Options"
# Opened again, the options show what was stored.
window "Tessaline 1.1 - Code definition: Point"
click 205
window "Tessaline - Compiler Options"
expect-text 100 "256"
expect-text 119 "10:20"
expect-text 129 "300"
expect-text 139 ""
expect-text 132 "Slider 3:"
expect-text 135 "-32768"
expect-text 137 "32767"
expect-text 201 "2"
expect-text 301 "2"
expect-checked 601 1
expect-text 602 "One\r\nTwo\r\nThree"
screenshot ${WORK}/options.png
click 2
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Point"
click 1
gone "Tessaline 1.1 - Code definition: Point"
# The main dialog's controls follow the stored options.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 103 "Slider 3:"
expect-enabled 601 1
expect-list-count 601 3
expect-list 601 0 "One"
expect-list 601 2 "Three"
expect-enabled 402 1
expect-enabled 403 0
expect-enabled 802 1
expect-enabled 803 0
# The library holds them: Edit.. loads the stored filter again.
click 131
window "Tessaline 1.1 - Code definition: Point"
click 205
window "Tessaline - Compiler Options"
expect-text 119 "10:20"
expect-text 602 "One\r\nTwo\r\nThree"
click 2
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Point"
click 2
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
