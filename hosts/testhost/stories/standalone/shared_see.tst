# The second file (another filter, the same group and name) opens with the
# value the first one stored: they share one settings key.
window "Shared"
expect-text IDC_VALUE1 "25"
click IDOK
gone "Shared"
