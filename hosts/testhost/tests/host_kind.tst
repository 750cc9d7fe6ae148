# The host copies: the probe tells the kind it recognised from the host's
# file name (the served pixels were checked at the host's rates before the
# dialog opened); Cancel ends the start with -128.
window "Probe Dialog"
expect-text 160 "Host: ${KIND}"
click 2
gone "Probe Dialog"
