// A register record composes the value of a GPU register field by field:
//
//   BlendControl blend;
//   blend.init();
//   blend.setEnable(true);
//   blend.setColorEquation(sourceFactor, function, destinationFactor);
//   commands.setBlendControl(0, blend.value);
//
// A record is nothing but that value, and nothing here touches the GPU. init() writes all of it. A
// setter replaces its own fields and masks its arguments to them. Where the hardware's bit disables
// something, the setter and the getter still speak of enabling it.

#pragma once

#include "qev/gpu/color_state.h"
#include "qev/gpu/counter_select.h"
#include "qev/gpu/depth_state.h"
#include "qev/gpu/positional_records.h"
#include "qev/gpu/raster_state.h"
#include "qev/gpu/shader_stage_resource_limits.h"
