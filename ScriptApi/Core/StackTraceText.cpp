/*
 * Turns script stack frames into text and cleans raw stack-trace text for display.
 * FormatScriptStackFrames builds its lines from method metadata, while PostprocessStacktraceText
 * works on text alone: it splits and trims the lines, drops unwanted ones and rewrites the rest.
 * The order of the rewriting steps matters, because later ones rely on the spacing and wording
 * that earlier ones leave. IsSystemStacktraceText decides by prefix which lines stripping may
 * collapse. No state is kept between calls.
 */
#include "ScriptApi/Core/StackTraceText.h"
#include <vector>
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace
{
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsWhite(s[begin]))
        ++begin;
    while (end > begin && IsWhite(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    // An empty search text is found at every position, so with an empty replacement the loop below
    // would never end.
    if (from.empty())
        return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The simple name of a parameter's type, as reflection shows it.
std::string TypeName(const ScriptType& type)
{
    std::string name;
    const ScriptClass* k = type.klass;
    if (k == nullptr)
        name = type.code == kScriptTypeVoid ? "Void" : "<unknown>";
    else if (k->elementClass != nullptr && k->rank > 0)
        name = std::string(k->elementClass->name.c_str()) + (k->rank == 1 ? "[]" : "[" + std::string(size_t(k->rank - 1), ',') + "]");
    else
        name = k->name.c_str();
    if (type.byRef)
        name += "&";
    return name;
}
} // namespace

std::string FormatScriptStackFrames(const ScriptMethod* const* frames, int count)
{
    std::string out;
    out.reserve(255);
    for (int i = 0; i < count; ++i)
    {
        const ScriptMethod* m = frames[i];
        if (m == nullptr || m->klass == nullptr)
            continue;
        if (!m->klass->nameSpace.empty())
        {
            out += m->klass->nameSpace.c_str();
            out += '.';
        }
        out += m->klass->name.c_str();
        out += ':';
        out += m->name.c_str();
        out += '(';
        for (size_t p = 0; p < m->parameters.size(); ++p)
        {
            if (p != 0)
                out += ", ";
            out += TypeName(m->parameters[p]);
        }
        out += ")\n";
    }
    return out;
}

bool IsSystemStacktraceText(const std::string& line)
{
    for (const char* prefix :
        {"TevloEditor.", "TevloEngine.", "System.", "TevloScript.Lang.", "Boo.Lang.", "TevloEngine.SetupCoroutine"})
        if (StartsWith(line, prefix))
            return true;
    return false;
}

std::string PostprocessStacktraceText(const std::string& text, bool strip, const std::string& projectFolder)
{
    std::vector<std::string> lines;
    // What follows the last line feed counts as a line too, so "a\n" gives "a" and an empty line.
    for (size_t begin = 0;;)
    {
        const size_t end = text.find('\n', begin);
        lines.push_back(Trim(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin)));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string line = lines[i];
        if (line.empty() || line[0] == '\n' || StartsWith(line, "in (unmanaged)"))
            continue;
        if (strip && StartsWith(line, "TevloEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        // The last line has no successor to compare with and is left alone. Of two system lines
        // followed by "Game:Run()", the first is dropped and the second stays, without its " (at"
        // part.
        if (strip && i + 1 < lines.size() && IsSystemStacktraceText(line))
        {
            if (IsSystemStacktraceText(lines[i + 1]))
                continue;
            const size_t at = line.find(" (at");
            if (at != std::string::npos)
                line.erase(at);
        }
        if (line.find("(wrapper managed-to-native)") != std::string::npos ||
            line.find("(wrapper delegate-invoke)") != std::string::npos ||
            line.find("at <0x00000> <unknown method>") != std::string::npos)
            continue;
        if (strip && StartsWith(line, "[") && EndsWith(line, ']'))
            continue;
        if (StartsWith(line, "at "))
            line.erase(0, 3);
        // Erasing the offset leaves the spaces on both sides of it: "Foo () [0x00012] in a.cs:5"
        // becomes "Foo ()  in a.cs:5", and the two spaces are what the search for "  in " below
        // needs.
        const size_t offset = line.find("[0x");
        if (offset != std::string::npos)
        {
            const size_t close = line.find(']', offset);
            if (close != std::string::npos)
                line.erase(offset, close - offset + 1);
        }
        // This has to precede the "  in " rewrite, which would otherwise turn the unknown name
        // into a location.
        ReplaceAll(line, "  in <filename unknown>:0", "");
        // An empty project folder removes nothing here; the script member
        // refuses it.
        ReplaceAll(line, projectFolder, "");
        for (char& c : line)
            if (c == '\\')
                c = '/';
        // The last match is taken, so an earlier "  in " stays as it is. The example above ends as
        // "Foo () (at a.cs:5)".
        const size_t in = line.rfind("  in ");
        if (in != std::string::npos)
        {
            line.replace(in, 5, " (at ");
            line += ")";
        }
        out += line;
        out += '\n';
    }
    return out;
}
