#pragma once

#define IDI_QUORRIN 1
