#pragma once

struct ScriptImage;

// The classes of "MathScripts.dll", the assembly of the maths script tests.
void RegisterMathScripts(ScriptImage* image);
