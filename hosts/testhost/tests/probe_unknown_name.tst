# A control name that no id header has ends the story at its line; the
# system's names (IDOK) work in any dialog.
window "Probe Dialog"
expect-enabled IDOK 1
click IDC_NO_SUCH_CONTROL
click IDOK
