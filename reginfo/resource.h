#pragma once

#define IDI_OSTREL 1
