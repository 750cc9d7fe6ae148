# Remove.. asks first: No keeps the filter, Yes deletes it, empties the
# name and disables OK. A name that is not in the list keeps OK disabled;
# a known one typed in another case loads it again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Point"
expect-enabled 1 1
click 132
window "Tessaline"
expect-window-text "Do you really want to delete the filter \"Point\" ?"
click 7
gone "Tessaline"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 "Point"
expect-enabled 1 1
click 132
window "Tessaline"
click 6
gone "Tessaline"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text 130 ""
expect-enabled 1 0
select 130 "Swirl"
expect-enabled 1 1
set-text 130 "Brand new"
command 130 5
expect-enabled 1 0
set-text 130 "sWIRL"
command 130 5
expect-enabled 1 1
set-text 130 "Swirls"
command 130 5
expect-enabled 1 0
click 2
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
