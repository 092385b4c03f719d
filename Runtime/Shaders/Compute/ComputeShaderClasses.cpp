#include "Runtime/Shaders/Compute/ComputeShaderClasses.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Shaders/Compute/CGProgram.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"

namespace
{
template<class T>
void Implement()
{
    ClassImplementation implementation;
    implementation.classID = T::kClassID;
    implementation.factory = &ProduceObjectOfClass<T>;
    implementation.size = int(sizeof(T));
    SetClassImplementation(implementation);
}
} // namespace

void RegisterComputeShaderClasses()
{
    Implement<CGProgram>();
    Implement<ComputeShader>();
}
