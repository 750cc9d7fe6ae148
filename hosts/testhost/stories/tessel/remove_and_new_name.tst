# Remove.. asks first: No keeps the filter, Yes deletes it, empties the
# name and disables OK. A name that is not in the list keeps OK disabled;
# a known one typed in another case loads it again.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Point"
expect-enabled IDOK 1
click IDC_REMOVE
window "Tessaline"
expect-window-text "Do you really want to delete the filter \"Point\" ?"
click IDNO
gone "Tessaline"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST "Point"
expect-enabled IDOK 1
click IDC_REMOVE
window "Tessaline"
click IDYES
gone "Tessaline"
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
expect-text IDC_FILTER_LIST ""
expect-enabled IDOK 0
select IDC_FILTER_LIST "Swirl"
expect-enabled IDOK 1
set-text IDC_FILTER_LIST "Brand new"
command IDC_FILTER_LIST 5
expect-enabled IDOK 0
set-text IDC_FILTER_LIST "sWIRL"
command IDC_FILTER_LIST 5
expect-enabled IDOK 1
set-text IDC_FILTER_LIST "Swirls"
command IDC_FILTER_LIST 5
expect-enabled IDOK 0
click IDCANCEL
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
