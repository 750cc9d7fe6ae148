// Control ids of the code definition dialog (FCREATOR1) and the compiler
// options dialog (FCOPTION), shared by the resource script and the code.
#pragma once

#define IDC_SOURCE_LABEL (-1)
#define IDC_SOURCE 110
#define IDC_MESSAGES_LABEL (-3)
#define IDC_MESSAGES 120
#define IDC_STATUS_PICTURE 98
#define IDC_CODE_HELP 12
#define IDC_IMPORT 201
#define IDC_EXPORT 202
#define IDC_OPTIONS 205
#define IDC_COMPILE 203
#define IDC_STANDALONE 204

#define IDC_STORAGE_LABEL (-1)
#define IDC_STORAGE 100
#define IDC_STORAGE_HINT (-2)
#define IDC_SLIDER_ROW 111      /* + 10k: row label */
#define IDC_SLIDER_NAME 112     /* + 10k */
#define IDC_SLIDER_ENABLE 113   /* + 10k */
#define IDC_SLIDER_LO 115       /* + 10k */
#define IDC_SLIDER_HI 117       /* + 10k */
#define IDC_SLIDER_DEFAULT 119  /* + 10k */
#define IDC_CHECK_ROW 500       /* + 10n: row label */
#define IDC_CHECK_NAME 501      /* + 10n */
#define IDC_CHECK_ENABLE 502    /* + 10n */
#define IDC_SELECTOR_ROW 600
#define IDC_SELECTOR_ENABLE 601
#define IDC_SELECTOR_TEXT 602
#define IDC_COLOUR_COUNT_LABEL 200
#define IDC_COLOUR_COUNT 201
#define IDC_BACKGROUND_LABEL 700
#define IDC_BACKGROUND 701
#define IDC_BROWSE 702
#define IDC_COORDINATE_COUNT_LABEL 300
#define IDC_COORDINATE_COUNT 301
#define IDC_OPTION_FRAME1 2001  /* to 2007 */
