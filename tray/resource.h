#pragma once

// Icons: the four the user chooses from, in the order of their image controls,
// then the gray one the flash alternates with.
#define IDI_TRAY_INFO 1
#define IDI_TRAY_WARNING 2
#define IDI_TRAY_QUESTION 3
#define IDI_TRAY_ERROR 4
#define IDI_TRAY_GRAY 5

// The menu bar of the hidden window that owns the popup menu.
#define IDR_FORM2_MENU 10
#define IDM_OPEN 200
#define IDM_OPT1 201
#define IDM_OPT2 202
#define IDM_OPT3 203
#define IDM_REMOVE 204
