// Control ids of the installer's dialogs, shared by setup.rc and the code.
#pragma once

#define IDC_LICENSE_TEXT 100
#define IDC_LICENSE_QUESTION 101

#define IDC_PICTURE 101
#define IDC_INSTALL_LABEL 201
#define IDC_INSTALL_DIR 202
#define IDC_INSTALL_BROWSE 203
#define IDC_FILTERS_LABEL 211
#define IDC_FILTERS_DIR 212
#define IDC_FILTERS_BROWSE 213
#define IDC_HOST1_LABEL 301
#define IDC_HOST1_DIR 302
#define IDC_HOST1_BROWSE 303
#define IDC_HOST2_LABEL 311
#define IDC_HOST2_DIR 312
#define IDC_HOST2_BROWSE 313
#define IDC_HOST3_LABEL 321
#define IDC_HOST3_DIR 322
#define IDC_HOST3_BROWSE 323
#define IDC_HOST4_LABEL 331
#define IDC_HOST4_DIR 332
#define IDC_HOST4_BROWSE 333
#define IDC_SAMPLES 600

// FPLUGINS: one row per host folder (row n adds 10 n to each id).
#define IDC_KINDS_INTRO 400
#define IDC_KIND1_LABEL 401
#define IDC_KIND1_FOLDER 402
#define IDC_KIND1_CHOICE 403
#define IDC_KIND1_REASON 404
#define IDC_KINDS_NOTE 450

// Rows 2 to 4 by name, for setup.rc and the stories.
#define IDC_KIND2_LABEL 411
#define IDC_KIND2_FOLDER 412
#define IDC_KIND2_CHOICE 413
#define IDC_KIND2_REASON 414
#define IDC_KIND3_LABEL 421
#define IDC_KIND3_FOLDER 422
#define IDC_KIND3_CHOICE 423
#define IDC_KIND3_REASON 424
#define IDC_KIND4_LABEL 431
#define IDC_KIND4_FOLDER 432
#define IDC_KIND4_CHOICE 433
#define IDC_KIND4_REASON 434
