#pragma once
// The icon now lives with the program; this name stays only while the window still includes it.
#include "app/workbench_icon.h"
