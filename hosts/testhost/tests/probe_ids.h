// Control ids of the probe plug-in's dialog, shared by its .rc and its code.
#pragma once

#define IDC_NAME 101
#define IDC_NAME_ECHO 102
#define IDC_COLOUR 110
#define IDC_COLOUR_TEXT 111
#define IDC_SLIDER 120
#define IDC_SLIDER_TEXT 121
#define IDC_PREVIEW 130
#define IDC_POINT_TEXT 131
#define IDC_SCROLL_TEXT 132
#define IDC_INVERT 140
#define IDC_ZOOM 150
#define IDC_ZOOM_TEXT 151
#define IDC_HOST_TEXT 160
#define IDC_RESET 170
#define IDC_CHOICE 180
#define IDC_CHOICE_TEXT 181
#define IDC_BUSY 190
#define IDC_BUSY_TEXT 191
