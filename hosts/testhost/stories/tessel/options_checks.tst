# The compiler options: each check of OK with its message, the dialog kept
# open after each; then what was accepted comes back when the options open
# again, reaches the main dialog's controls (the empty label, the three
# selector lines, the counts) and is stored with the filter. A cancelled
# browse for the background keeps the field as it was.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-text IDC_STORAGE "256"
expect-text IDC_SLIDER1_DEFAULT "0"
set-text IDC_STORAGE "255"
click IDOK
window "Tessaline Error"
expect-window-text "Storage size out of range!"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_STORAGE "65536"
click IDOK
window "Tessaline Error"
expect-window-text "Storage size out of range!"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_STORAGE "65535"
set-text IDC_SLIDER1_LO "zero"
click IDOK
window "Tessaline Error"
expect-window-text "Error in numeric input!"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_SLIDER1_LO "0"
set-text IDC_SLIDER1_HI "0"
click IDOK
window "Tessaline Error"
expect-window-text "Invalid slider range (-32768..32767, lo<hi)!"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_SLIDER1_LO "-32768"
set-text IDC_SLIDER1_HI "32767"
set-text IDC_COLOUR_COUNT "7"
click IDOK
window "Tessaline Error"
expect-window-text "Invalid number of colors (0..6)"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_COLOUR_COUNT "2"
set-text IDC_SLIDER1_LO "0"
set-text IDC_SLIDER1_HI "255"
set-text IDC_SLIDER1_DEFAULT "10:300"
click IDOK
window "Tessaline Error"
expect-window-text "Default values outside range!"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_SLIDER1_DEFAULT "10:20"
set-text IDC_SLIDER2_DEFAULT "300"
set-text IDC_SLIDER3_DEFAULT ""
set-text IDC_SLIDER3_NAME ""
set-text IDC_SLIDER3_LO "-32768"
set-text IDC_SLIDER3_HI "32767"
click IDC_SELECTOR_ENABLE
set-text IDC_SELECTOR_TEXT "One\r\nTwo\r\nThree"
set-text IDC_COORDINATE_COUNT "7"
click IDOK
window "Tessaline Error"
expect-window-text "Invalid number of coordinates (0..6)"
click IDOK
window "Tessaline - Compiler Options"
set-text IDC_COORDINATE_COUNT "2"
set-text IDC_STORAGE "256"
# Browse: a chosen file fills the field, a cancelled browse leaves it.
click IDC_BROWSE
window "Load Background file"
select 1136 1 closed
set-text 1148 ${WORKWIN}\settings.reg
click IDOK
gone "Load Background file"
window "Tessaline - Compiler Options"
expect-text IDC_BACKGROUND ${WORKWIN}\settings.reg
click IDC_BROWSE
window "Load Background file"
click IDCANCEL
gone "Load Background file"
window "Tessaline - Compiler Options"
expect-text IDC_BACKGROUND ${WORKWIN}\settings.reg
set-text IDC_BACKGROUND ""
click IDOK
gone "Tessaline - Compiler Options"
# Opened again, the options show what was stored.
window "Tessaline 1.1 - Code definition: Point"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-text IDC_STORAGE "256"
expect-text IDC_SLIDER1_DEFAULT "10:20"
expect-text IDC_SLIDER2_DEFAULT "300"
expect-text IDC_SLIDER3_DEFAULT ""
expect-text IDC_SLIDER3_NAME "Slider 3:"
expect-text IDC_SLIDER3_LO "-32768"
expect-text IDC_SLIDER3_HI "32767"
expect-text IDC_COLOUR_COUNT "2"
expect-text IDC_COORDINATE_COUNT "2"
expect-checked IDC_SELECTOR_ENABLE 1
expect-text IDC_SELECTOR_TEXT "One\r\nTwo\r\nThree"
screenshot ${WORK}/options.png
click IDCANCEL
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Point"
click IDOK
gone "Tessaline 1.1 - Code definition: Point"
# The main dialog's controls follow the stored options.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_SLIDER_LABEL3 "Slider 3:"
expect-enabled IDC_SELECTOR 1
expect-list-count IDC_SELECTOR 3
expect-list IDC_SELECTOR 0 "One"
expect-list IDC_SELECTOR 2 "Three"
expect-enabled IDC_COLOUR2 1
expect-enabled IDC_COLOUR3 0
expect-enabled IDC_COORDINATE2 1
expect-enabled IDC_COORDINATE3 0
# The library holds them: Edit.. loads the stored filter again.
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-text IDC_SLIDER1_DEFAULT "10:20"
expect-text IDC_SELECTOR_TEXT "One\r\nTwo\r\nThree"
click IDCANCEL
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Point"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
