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
#define IDC_SLIDER_LABEL1 101 /* to 108 */
#define IDC_SLIDER1 201       /* to 208 */
#define IDC_VALUE1 301        /* to 308 */
#define IDC_COLOUR_LABEL 400
#define IDC_COLOUR1 401       /* to 406 */
#define IDC_COLOUR_FRAME1 491 /* to 496 */
#define IDC_CHECK1 501        /* to 503 */
#define IDC_COORDINATE1 801   /* to 806 */
#define IDC_FILTER_LIST 130
#define IDC_EDIT 131
#define IDC_REMOVE 132
#define IDC_ABOUT 10
#define IDC_HELP_BUTTON 12
#define IDC_NAME_LABEL (-1)
#define IDC_PREVIEW_FRAME 99

// Each numbered control by name, for the resource script and the stories.
#define IDC_SLIDER_LABEL2 102
#define IDC_SLIDER_LABEL3 103
#define IDC_SLIDER_LABEL4 104
#define IDC_SLIDER_LABEL5 105
#define IDC_SLIDER_LABEL6 106
#define IDC_SLIDER_LABEL7 107
#define IDC_SLIDER_LABEL8 108
#define IDC_SLIDER2 202
#define IDC_SLIDER3 203
#define IDC_SLIDER4 204
#define IDC_SLIDER5 205
#define IDC_SLIDER6 206
#define IDC_SLIDER7 207
#define IDC_SLIDER8 208
#define IDC_VALUE2 302
#define IDC_VALUE3 303
#define IDC_VALUE4 304
#define IDC_VALUE5 305
#define IDC_VALUE6 306
#define IDC_VALUE7 307
#define IDC_VALUE8 308
#define IDC_COLOUR2 402
#define IDC_COLOUR3 403
#define IDC_COLOUR4 404
#define IDC_COLOUR5 405
#define IDC_COLOUR6 406
#define IDC_COLOUR_FRAME2 492
#define IDC_COLOUR_FRAME3 493
#define IDC_COLOUR_FRAME4 494
#define IDC_COLOUR_FRAME5 495
#define IDC_COLOUR_FRAME6 496
#define IDC_CHECK2 502
#define IDC_CHECK3 503
#define IDC_COORDINATE2 802
#define IDC_COORDINATE3 803
#define IDC_COORDINATE4 804
#define IDC_COORDINATE5 805
#define IDC_COORDINATE6 806
