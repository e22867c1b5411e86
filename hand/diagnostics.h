// For looking inside a hand while tuning the tracker. The library does not export these.
#pragma once

#include <cstdint>

namespace qev::hand {

// Dumps the samples of a hand that lie inside the image: normalised position, grid index and the
// values of four of the hand's arrays. All outputs but `count`, `outX` and `outY` may be null. An
// unknown id gives no samples. Fails when the outputs are full and the grid goes on, even if only
// outside the image; the *count samples written until then are valid.
int32_t getHandSamples(uint32_t handId, int32_t capacity, int32_t* count, float* outX, float* outY,
                       int32_t* outIndex, float* outCue, float* outLikelihood, float* outColour,
                       float* outDepth, void* context);

// Maps a value in [0, 1] to a ramp through black, red, yellow, green, white and cyan. An `alpha`
// below 1 fades the changing channels toward 255. Always returns 0.
int32_t valueToColour(uint8_t* c0, uint8_t* c1, uint8_t* c2, float value, float alpha);

}  // namespace qev::hand
