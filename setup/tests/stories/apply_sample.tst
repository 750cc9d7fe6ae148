# After setup, the plug-in in the host folder lists the sample filters from
# the registry's library, shows Swirl's own slider names, and applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select IDC_FILTER_LIST "Ripple"
select IDC_FILTER_LIST "Emboss"
select IDC_FILTER_LIST "Posterize"
select IDC_FILTER_LIST "Swirl"
expect-text IDC_FILTER_LIST "Swirl"
expect-enabled IDOK 1
expect-window-text "Strength:"
expect-window-text "Radius:"
set-text IDC_VALUE1 "300"
set-text IDC_VALUE2 "60"
expect-text IDC_VALUE1 "300"
wait-quiet
screenshot ${SHOTS}/tsmain.jpg
click IDOK
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
