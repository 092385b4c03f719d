#pragma once
// The packed vectors are shared with compressed meshes, which sit below the
// animation code.
#include "Runtime/Transfer/PackedBitVector.h"
