# A source that declares its controls, stored with `tessel library add`:
# the main dialog shows the declared names, ranges and starting values and
# enables exactly the declared controls and those the code reads; the
# Options show the same; a slider added in the Options goes into the
# exported source's declarations.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Declared"
expect-text IDC_SLIDER_LABEL1 "Strength:"
expect-text IDC_VALUE1 "40"
expect-text IDC_SLIDER_LABEL3 "Third:"
expect-text IDC_VALUE3 "5"
expect-enabled IDC_SLIDER1 1
expect-enabled IDC_SLIDER2 0
expect-enabled IDC_SLIDER3 1
expect-enabled IDC_SLIDER4 0
expect-enabled IDC_SLIDER5 1
expect-enabled IDC_SLIDER6 0
expect-enabled IDC_CHECK1 0
expect-enabled IDC_CHECK2 1
expect-text IDC_CHECK2 "Flip"
expect-checked IDC_CHECK2 1
expect-enabled IDC_CHECK3 1
expect-enabled IDC_SELECTOR 1
expect-list-count IDC_SELECTOR 2
expect-text IDC_SELECTOR "Green"
# The declared range holds typed values.
set-text IDC_VALUE1 "500"
expect-text IDC_VALUE1 "100"
set-text IDC_VALUE3 "-20"
expect-text IDC_VALUE3 "-10"
wait-quiet
screenshot ${WORK}/main_dialog.png
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Declared"
click IDC_OPTIONS
window "Tessaline - Compiler Options"
expect-text IDC_SLIDER1_NAME "Strength:"
expect-checked IDC_SLIDER1_ENABLE 1
expect-text IDC_SLIDER1_LO "0"
expect-text IDC_SLIDER1_HI "100"
expect-text IDC_SLIDER1_DEFAULT "40"
expect-checked IDC_SLIDER2_ENABLE 0
expect-text IDC_SLIDER3_NAME "Third:"
expect-text IDC_SLIDER3_LO "-10"
expect-text IDC_SLIDER3_HI "10"
expect-text IDC_SLIDER3_DEFAULT "5"
expect-checked IDC_SLIDER5_ENABLE 1
expect-text IDC_CHECK2_NAME "Flip"
expect-checked IDC_CHECK1_ENABLE 0
expect-checked IDC_CHECK2_ENABLE 1
expect-checked IDC_SELECTOR_ENABLE 1
expect-text IDC_SELECTOR_TEXT "Red\r\nGreen\r\n"
expect-text IDC_COLOUR_COUNT "2"
screenshot ${WORK}/options.png
# A new slider in the Options, then the export.
set-text IDC_SLIDER2_NAME "Extra:"
click IDC_SLIDER2_ENABLE
set-text IDC_SLIDER2_LO "1"
set-text IDC_SLIDER2_HI "9"
set-text IDC_SLIDER2_DEFAULT "3:7"
click IDOK
gone "Tessaline - Compiler Options"
window "Tessaline 1.1 - Code definition: Declared"
click IDC_EXPORT
window "Save Tessaline Source"
select 1136 0 closed
set-text 1148 ${WORKWIN}\exported.tss
click IDOK
gone "Save Tessaline Source"
window "Tessaline 1.1 - Code definition: Declared"
click IDCANCEL
gone "Tessaline 1.1 - Code definition: Declared"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
