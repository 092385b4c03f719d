#pragma once
#include <initializer_list>
#include <string>
#include "Platform/GLES/GLESHeaders.h"

// A program of one vertex and one fragment shader text on the current
// context: both stages compiled, `attributes` bound to locations 0, 1, ... in
// their order, linked. 0 when a stage does not compile or the program does
// not link; the driver's logs, each after the stage it belongs to, are then
// added to `log` when one is given. The shaders go with the program.
GLuint LinkGLESProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes,
    std::string* log = nullptr);
