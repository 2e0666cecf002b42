#pragma once
// The robot's shell as the main window keeps it.
#include "designers/shells/kvDesignerObj.h"
