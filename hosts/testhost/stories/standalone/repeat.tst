# The host's repeat-last-filter command (no selector 1): no dialog shows, and
# the filter runs with the values stored by the last OK.
echo repeat without a dialog
