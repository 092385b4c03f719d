#pragma once

class Material;
class Shader;

// A hidden shader by its name, else by its file among the built-in
// resources, parsed; null when neither has it.
Shader* FindHiddenShader(const char* name, const char* resourceName);

// The hidden material of `shader`, made once per shader and remembered by
// instance ID in `cache`; null for a null shader.
Material* HiddenMaterialFor(Shader* shader, int& cache);
