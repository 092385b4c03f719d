#pragma once
#include <cstdint>
#include <vector>

// Triangle strips: triangle i of a strip is (s[i], s[i+1], s[i+2]), its
// first two swapped when i is odd so that every triangle keeps the strip's
// winding; triangles with a repeated index only join strips and describe
// nothing. Strips shorter than three indices hold no triangles.
uint32_t CountTrianglesInStrip(const uint16_t* strip, uint32_t count);
// `destination` holds 3 x CountTrianglesInStrip entries.
void ConvertStripToTriangles(const uint16_t* strip, uint32_t count, uint16_t* destination);
void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, std::vector<int32_t>& triangles);

// One strip holding every triangle of the list, with the same winding,
// strips joined by degenerate triangles. False (output empty) for no
// triangles or an edge shared by more than two triangles.
bool Stripify(const int32_t* indices, uint32_t count, std::vector<int32_t>& strip);
