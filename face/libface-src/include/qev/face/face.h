// The whole face library. Start with types.h, which says what all calls have in common.
#pragma once

#include "qev/face/age.h"
#include "qev/face/attributes.h"
#include "qev/face/detection.h"
#include "qev/face/identification.h"
#include "qev/face/parts.h"
#include "qev/face/pose.h"
#include "qev/face/shape.h"
#include "qev/face/types.h"
