# A block with one byte changed after writing: the start says so and runs
# nothing; the host goes on (its run ends normally).
window "Severe error"
expect-window-text "Not a valid Tessaline filter! Cannot execute!"
click IDOK
gone "Severe error"
