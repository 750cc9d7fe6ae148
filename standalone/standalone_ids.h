// Control ids of the standalone's dialog beyond those it shares with the
// main dialog (plugin/ui/ui_ids.h).
#pragma once

#define IDC_DESCRIPTION (-3)
