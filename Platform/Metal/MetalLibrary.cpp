#include <map>
#include <regex>
#include <set>
#include "Platform/Metal/MetalObjects.h"

// The layer does not compile shader source. It reads what the device's
// generated and patched programs rely on: struct declarations, the entry
// points with their argument tables, and the members each entry point reads
// from its constant struct arguments, so that a generator writing a member
// the struct lacks fails here as the platform's compiler would.

namespace
{
std::string StripComments(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
    {
        if (s.compare(i, 2, "//") == 0)
        {
            while (i < s.size() && s[i] != '\n')
                ++i;
        }
        else if (s.compare(i, 2, "/*") == 0)
        {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
            out += ' ';
        }
        else
            out += s[i++];
    }
    return out;
}

struct StructInfo
{
    std::set<std::string> members;
    std::vector<int> attributes;
};

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The position of the bracket closing the one at open, or npos.
size_t MatchBracket(const std::string& s, size_t open, char o, char c)
{
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i)
    {
        if (s[i] == o)
            ++depth;
        else if (s[i] == c && --depth == 0)
            return i;
    }
    return std::string::npos;
}

bool ReadAttributeNumber(const std::string& text, const char* key, int& out)
{
    const std::regex re(std::string("\\[\\[\\s*") + key + "\\s*\\(\\s*(\\d+)\\s*\\)\\s*\\]\\]");
    std::smatch m;
    if (!std::regex_search(text, m, re))
        return false;
    out = std::stoi(m[1].str().substr(0, 6));
    return true;
}
}

MTLRef<MTLLibrary> MTLParseLibrarySource(const std::string& original, std::unique_ptr<MTLError>* error)
{
    auto fail = [&](const std::string& reason) -> MTLRef<MTLLibrary> {
        if (error != nullptr)
            *error = std::make_unique<MTLError>("Compilation failed", reason);
        return nullptr;
    };
    const std::string source = StripComments(original);
    if (source.find("#error") != std::string::npos)
        return fail("#error directive");
    int braces = 0, parens = 0;
    for (char ch : source)
    {
        braces += ch == '{' ? 1 : ch == '}' ? -1 : 0;
        parens += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        if (braces < 0 || parens < 0)
            return fail("unbalanced brackets");
    }
    if (braces != 0 || parens != 0)
        return fail("unbalanced brackets");

    std::map<std::string, StructInfo> structs;
    static const std::regex structRe("\\bstruct\\s+(\\w+)\\s*\\{");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), structRe); it != std::sregex_iterator(); ++it)
    {
        const size_t open = size_t(it->position(0) + it->length(0) - 1);
        const size_t close = MatchBracket(source, open, '{', '}');
        if (close == std::string::npos)
            return fail("unterminated struct");
        StructInfo& info = structs[(*it)[1].str()];
        const std::string body = source.substr(open + 1, close - open - 1);
        size_t start = 0;
        while (start < body.size())
        {
            size_t end = body.find(';', start);
            if (end == std::string::npos)
                end = body.size();
            std::string decl = Trim(body.substr(start, end - start));
            start = end + 1;
            if (decl.empty())
                continue;
            int attribute;
            if (ReadAttributeNumber(decl, "attribute", attribute))
                info.attributes.push_back(attribute);
            const size_t attr = decl.find("[[");
            if (attr != std::string::npos)
                decl = Trim(decl.substr(0, attr));
            static const std::regex nameRe("(\\w+)\\s*(\\[\\s*\\d*\\s*\\])?$");
            std::smatch m;
            if (std::regex_search(decl, m, nameRe))
                info.members.insert(m[1].str());
        }
    }

    std::vector<MTLFunctionInfo> functions;
    static const std::regex entryRe("\\b(vertex|fragment)\\s+(\\w+)\\s+(\\w+)\\s*\\(");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entryRe); it != std::sregex_iterator(); ++it)
    {
        MTLFunctionInfo f;
        f.kind = (*it)[1].str() == "vertex" ? MTLFunctionInfo::kVertex : MTLFunctionInfo::kFragment;
        f.name = (*it)[3].str();
        if (structs.find((*it)[2].str()) == structs.end())
            return fail("unknown return type '" + (*it)[2].str() + "' of '" + f.name + "'");
        const size_t open = size_t(it->position(0) + it->length(0) - 1);
        const size_t close = MatchBracket(source, open, '(', ')');
        const size_t bodyOpen = source.find('{', close);
        const size_t bodyClose = bodyOpen == std::string::npos ? bodyOpen : MatchBracket(source, bodyOpen, '{', '}');
        if (close == std::string::npos || bodyClose == std::string::npos || Trim(source.substr(close + 1, bodyOpen - close - 1)) != "")
            return fail("malformed entry point '" + f.name + "'");

        // Split the parameters at the commas outside brackets.
        std::vector<std::string> params;
        const std::string list = source.substr(open + 1, close - open - 1);
        int depth = 0;
        size_t from = 0;
        for (size_t i = 0; i <= list.size(); ++i)
        {
            const char ch = i < list.size() ? list[i] : ',';
            depth += (ch == '(' || ch == '[') ? 1 : (ch == ')' || ch == ']') ? -1 : 0;
            if (ch == ',' && depth == 0)
            {
                params.push_back(Trim(list.substr(from, i - from)));
                from = i + 1;
            }
        }
        std::map<std::string, std::string> constantArgs; // argument name -> struct
        for (const std::string& p : params)
        {
            if (p.empty())
                continue;
            int n;
            if (p.find("[[stage_in]]") != std::string::npos || p.find("[[ stage_in ]]") != std::string::npos)
            {
                static const std::regex typeRe("^(\\w+)");
                std::smatch m;
                if (!std::regex_search(p, m, typeRe) || structs.find(m[1].str()) == structs.end())
                    return fail("unknown stage-in type in '" + f.name + "'");
                if (f.kind == MTLFunctionInfo::kVertex)
                    f.attributes = structs[m[1].str()].attributes;
                continue;
            }
            if (ReadAttributeNumber(p, "buffer", n))
            {
                f.buffers.push_back(n);
                static const std::regex constRe("^(?:constant|device)\\s+(\\w+)\\s*&\\s*(\\w+)");
                std::smatch m;
                if (std::regex_search(p, m, constRe))
                {
                    if (structs.find(m[1].str()) == structs.end())
                        return fail("unknown type '" + m[1].str() + "' of argument '" + m[2].str() + "'");
                    constantArgs[m[2].str()] = m[1].str();
                }
            }
            else if (ReadAttributeNumber(p, "texture", n))
                f.textures.push_back(n);
            else if (ReadAttributeNumber(p, "sampler", n))
                f.samplers.push_back(n);
            else
                return fail("argument '" + p + "' of '" + f.name + "' has no binding");
            // Texture and sampler pairs may share one parameter entry.
            if (p.find("sampler") != std::string::npos && ReadAttributeNumber(p, "sampler", n) &&
                std::find(f.samplers.begin(), f.samplers.end(), n) == f.samplers.end())
                f.samplers.push_back(n);
        }
        const std::string body = source.substr(bodyOpen, bodyClose - bodyOpen + 1);
        for (const auto& [arg, type] : constantArgs)
        {
            const std::regex useRe("\\b" + arg + "\\s*\\.\\s*(\\w+)");
            const StructInfo& s = structs[type];
            for (auto u = std::sregex_iterator(body.begin(), body.end(), useRe); u != std::sregex_iterator(); ++u)
                if (s.members.find((*u)[1].str()) == s.members.end())
                    return fail("no member named '" + (*u)[1].str() + "' in struct '" + type + "' (function '" + f.name + "')");
        }
        for (const MTLFunctionInfo& other : functions)
            if (other.name == f.name)
                return fail("redefinition of '" + f.name + "'");
        functions.push_back(std::move(f));
    }
    return MTLMake<MTLLibrary>(std::move(functions));
}
