/*
 * Passes both asset classes to the engine's registration in one list, which a further class would
 * join.
 */
#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Compute/CGProgram.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"

void RegisterComputeShaderClasses()
{
    RegisterEngineClasses({
        EngineClass<CGProgram>(),
        EngineClass<ComputeShader>(),
    });
}
