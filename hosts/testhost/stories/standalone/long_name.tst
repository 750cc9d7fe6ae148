# A name of 23 characters, the most a standalone holds, with an empty group:
# the caption shows all of it, and OK applies the filter.
window "ABCDEFGHIJKLMNOPQRSTUVW"
click IDOK
gone "ABCDEFGHIJKLMNOPQRSTUVW"
