#pragma once
// Materials and shader text convert their floats with the engine's one
// saturating conversion.
#include "Runtime/Core/SaturatingConversion.h"
