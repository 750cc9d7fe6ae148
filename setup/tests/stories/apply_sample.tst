# After setup, the plug-in in the host folder lists the sample filters from
# the registry's library, shows Swirl's own slider names, and applies it.
window "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
select 130 "Ripple"
select 130 "Emboss"
select 130 "Posterize"
select 130 "Swirl"
expect-text 130 "Swirl"
expect-enabled 1 1
expect-window-text "Strength:"
expect-window-text "Radius:"
set-text 301 "300"
set-text 302 "60"
expect-text 301 "300"
wait-quiet
screenshot ${SHOTS}/tsmain.jpg
click 1
gone "Tessaline 1.1 by Dravikworks - Main Selection Dialog"
