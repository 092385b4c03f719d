/*
 * Turns two shader texts into a linked program, all through the gGL table, so a current context
 * must have filled it first. A helper compiles each stage and attaches it if it compiled;
 * attribute names are then bound and the link runs. A failure at either step deletes the program
 * and returns 0, so the caller never has a half-made one to clean up.
 */
#include "Platform/GLES/GLESProgram.h"
#include <vector>
#include "Platform/GLES/GLESDispatch.h"

namespace
{
template<class Getiv, class GetInfoLog>
void AppendInfoLog(GLuint object, const char* what, Getiv getiv, GetInfoLog getInfoLog, std::string* log)
{
    if (log == nullptr)
        return;
    GLint length = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &length);
    // One byte beyond the reported length keeps the text terminated even for an empty log: length
    // 0 gives a single zero byte and the line "program: ".
    std::vector<char> text(size_t(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        getInfoLog(object, length, nullptr, text.data());
    *log += std::string(what) + ": " + text.data() + "\n";
}

bool AttachCompiled(GLuint program, GLenum kind, const char* text, std::string* log)
{
    const GLuint shader = gGL.CreateShader(kind);
    gGL.ShaderSource(shader, 1, &text, nullptr);
    gGL.CompileShader(shader);
    GLint compiled = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
        AppendInfoLog(shader, kind == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader", gGL.GetShaderiv, gGL.GetShaderInfoLog, log);
    else
        gGL.AttachShader(program, shader);
    // An attached shader lives on with the program.
    gGL.DeleteShader(shader);
    return compiled != 0;
}
} // namespace

GLuint LinkGLESProgram(const char* vertex, const char* fragment, std::initializer_list<const char*> attributes, std::string* log)
{
    const GLuint program = gGL.CreateProgram();
    // Both stages, so that one look shows every stage's faults.
    const bool vertexCompiled = AttachCompiled(program, GL_VERTEX_SHADER, vertex, log);
    const bool fragmentCompiled = AttachCompiled(program, GL_FRAGMENT_SHADER, fragment, log);
    if (!vertexCompiled || !fragmentCompiled)
    {
        // A stage that did compile goes too: it is already marked for deletion and only its
        // attachment keeps it alive.
        gGL.DeleteProgram(program);
        return 0;
    }
    GLuint location = 0;
    // Bindings take effect at the next link, so they come before it.
    for (const char* name : attributes)
        gGL.BindAttribLocation(program, location++, name);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        AppendInfoLog(program, "program", gGL.GetProgramiv, gGL.GetProgramInfoLog, log);
        gGL.DeleteProgram(program);
        return 0;
    }
    return program;
}
