#pragma once

#define IDI_RAVLIN 1
#define IDC_POINTING_HAND 2
