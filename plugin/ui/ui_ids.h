// Control ids of the main selection dialog, shared by the resource script and
// the code.
#pragma once

#define IDC_PREVIEW 100
#define IDC_PREVIEW_LABEL (-2)
#define IDC_ZOOM_IN 91
#define IDC_ZOOM_OUT 92
#define IDC_ZOOM_LABEL 110
#define IDC_FILTERING 93
#define IDC_SELECTOR_LABEL 600
#define IDC_SELECTOR 601
#define IDC_RESET 610
#define IDC_SLIDER_LABEL1 101  /* to 108 */
#define IDC_SLIDER1 201        /* to 208 */
#define IDC_VALUE1 301         /* to 308 */
#define IDC_COLOUR_LABEL 400
#define IDC_COLOUR1 401        /* to 406 */
#define IDC_COLOUR_FRAME1 491  /* to 496 */
#define IDC_CHECK1 501         /* to 503 */
#define IDC_COORDINATE1 801    /* to 806 */
#define IDC_FILTER_LIST 130
#define IDC_EDIT 131
#define IDC_REMOVE 132
#define IDC_ABOUT 10
#define IDC_HELP_BUTTON 12
#define IDC_NAME_LABEL (-1)
#define IDC_PREVIEW_FRAME 99
