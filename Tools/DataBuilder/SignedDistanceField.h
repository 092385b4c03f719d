#pragma once
#include <cstdint>
#include <vector>

// Exact Euclidean signed distances of a coverage image (the separable
// squared-distance transform over lower envelopes of parabolas, run over
// columns and then rows). Pixels with coverage of at least 128 are inside.
// Each result is the distance in pixels from the pixel's centre to the
// nearest centre on the other side, less half a pixel, positive outside and
// negative inside; an image with no inside (or no outside) pixel gives
// `farAway` (or -`farAway`) everywhere. Row-major, width * height values.
std::vector<float> ComputeSignedDistances(const uint8_t* coverage, int width, int height, float farAway);
