// Control ids of the naming dialog CREATSTA, shared by its resource script
// and the code.
#pragma once

#define IDC_STAND_NAME 201
#define IDC_STAND_GROUP 202
#define IDC_STAND_DESCRIPTION 203
#define IDC_STAND_COPYRIGHT 204
#define IDC_STAND_HELP 205
#define IDC_STAND_TEMPLATE 300
#define IDC_STAND_TEMPLATE_PATH 301
