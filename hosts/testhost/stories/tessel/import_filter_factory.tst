# A Filter Factory file written on Windows (CR LF line ends) whose formulas
# read six sliders, imported through the code definition dialog: the source
# field shows the converted text with the slider values, and after OK the
# main dialog has those sliders on, at the file's values, and applies them.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
expect-enabled IDC_SLIDER2 0
click IDC_EDIT
window "Tessaline 1.1 - Code definition: Point"
click IDC_IMPORT
window "Load Tessaline Source"
select 1136 1 closed
set-text 1148 ${WORKWIN}\sliders_crlf.afs
click IDOK
gone "Load Tessaline Source"
window "Tessaline 1.1 - Code definition: Point"
expect-text IDC_SOURCE "!{fonlysel=1}\r\n// Filter Factory sliders: ctl(0)=0 ctl(1)=255 ctl(2)=255 ctl(3)=0 ctl(4)=17 ctl(5)=99\r\nR=ctl(1)-ctl(0);\r\nG=ctl(4);\r\nB=val(5,0,255)+ctl(3);\r\nA=ctl(2);\r\n"
expect-enabled IDOK 0
click IDC_COMPILE
expect-enabled IDOK 1
click IDOK
gone "Tessaline 1.1 - Code definition: Point"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-enabled IDC_SLIDER1 1
expect-enabled IDC_SLIDER6 1
expect-enabled IDC_SLIDER7 0
expect-text IDC_VALUE1 "0"
expect-text IDC_VALUE2 "255"
expect-text IDC_VALUE3 "255"
expect-text IDC_VALUE4 "0"
expect-text IDC_VALUE5 "17"
expect-text IDC_VALUE6 "99"
wait-quiet
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
