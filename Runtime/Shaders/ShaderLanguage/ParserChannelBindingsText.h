#pragma once
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/Shaders/ParserObjects.h"

class ShaderErrors;

namespace Prismcode
{
// Whether shader text may bind source channel s to target slot t; a refused
// pair is reported ("Invalid channel binding (s to t)", line 0) when an
// error list is given.
bool IsValidChannelBinding(int32_t source, int32_t target, ShaderErrors* errors);
// Targets outside 0-28 are ignored; sources outside 0-31 set no mask bit.
void BindParserChannel(ParserChannelBindings& bindings, int32_t source, int32_t target, bool validate, ShaderErrors* errors);
// Adds and overrides the bound slots of source; never unbinds.
void MergeParserChannelBindings(ParserChannelBindings& destination, const ParserChannelBindings& source);
void CopyChannelBindings(ChannelBindings& out, const ParserChannelBindings& parsed);
}
