// The whole face library. Start with types.h, which says what all calls have in common.
#pragma once

#include "qev/face/detection.h"
#include "qev/face/types.h"
