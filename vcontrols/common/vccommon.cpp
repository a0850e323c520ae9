#include "vcontrols/common/vccommon.h"

const char* const vcVersion = "3000.04";
