#pragma once
#include <string>
#include "Runtime/Shaders/ShaderLanguage/ShaderParser.h"

// One parse of a text, its tree (null after a syntax error) and messages.
struct ParsedText
{
    explicit ParsedText(const std::string& text, int32_t renderer = kGfxRendererNone)
    {
        shader = Prismcode::ParseShaderText(text.data(), text.size(), renderer, errors);
    }
    ~ParsedText() { Prismcode::DestroyParserShader(shader); }
    ParsedText(const ParsedText&) = delete;
    ParsedText& operator=(const ParsedText&) = delete;

    const Prismcode::ParserPass& Pass(size_t sub = 0, size_t pass = 0) const
    {
        return *static_cast<const Prismcode::ParserPass*>(shader->subShaders.at(sub)->passes.at(pass));
    }

    Prismcode::ParserShader* shader = nullptr;
    ShaderErrors errors;
};

// "E3:text" / "W7:text" entries joined by "|", in the list's order.
inline std::string ErrorsText(const ShaderErrors& errors)
{
    std::string out;
    for (const ShaderError& e : errors.GetErrors())
    {
        if (!out.empty())
            out += "|";
        out += (e.warning ? "W" : "E") + std::to_string(e.line) + ":" + e.message;
    }
    return out;
}

// A shader with one pass around the given pass body.
inline std::string InPass(const std::string& body)
{
    return "Shader \"T\" { SubShader { Pass { " + body + " } } }";
}
