/*
 * Turns shader text into function records by pattern matching. MTLParseLibrarySource strips
 * comments, checks the brackets, collects the structs and then walks the entry points, in that
 * order because signatures and bodies are checked against the structs. For each entry point
 * ReadPlacement (vertex) or ReadTextureSample (fragment) follows simple assignments in the body
 * and records a shape it recognises; a body it cannot follow leaves that part of the record unset
 * and is no error. The first failed check ends the parse with a null library.
 */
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

// One member as declared. attribute and color stay -1 when the declaration carries no such number;
// the readers test for >= 0 or == 0, so -1 never passes for an index.
struct StructMember
{
    std::string name;
    std::string type;
    int attribute = -1;
    int color = -1;
    bool position = false;
    bool array = false;
};

// members answers whether a name exists, while ordered keeps the declaration order that
// MatrixOffset needs for its layout. attributes lists the indices found on members and is copied
// into a vertex function that takes the struct as its stage-in argument.
struct StructInfo
{
    std::set<std::string> members;
    std::vector<int> attributes;
    std::vector<StructMember> ordered;
    // The pointer leads into ordered, so it holds only until another member is added. Null means
    // the name is unknown.
    const StructMember* Find(const std::string& name) const
    {
        for (const StructMember& m : ordered)
            if (m.name == name)
                return &m;
        return nullptr;
    }
};

// Size and alignment of a member in constant memory; false for types the
// layer does not lay out.
bool TypeLayout(const std::string& type, uint64_t& size, uint64_t& align)
{
    // float3 takes 16 bytes like float4, as Metal lays it out. A type missing from this table
    // makes MatrixOffset give up rather than return a wrong offset.
    static const struct
    {
        const char* name;
        uint64_t size, align;
    } kTypes[] = {{"float", 4, 4}, {"int", 4, 4}, {"uint", 4, 4}, {"half", 2, 2}, {"float2", 8, 8}, {"float3", 16, 16},
        {"float4", 16, 16}, {"half4", 8, 8}, {"float4x4", 64, 16}};
    for (const auto& t : kTypes)
        if (type == t.name)
        {
            size = t.size;
            align = t.align;
            return true;
        }
    return false;
}

// Byte offset of a float4x4 member; false when it is no such member or the
// members before it cannot be laid out.
bool MatrixOffset(const StructInfo& s, const std::string& name, uint64_t& offset)
{
    uint64_t at = 0;
    for (const StructMember& m : s.ordered)
    {
        uint64_t size = 0, align = 1;
        if (m.array || !TypeLayout(m.type, size, align))
            return false;
        // Rounds up to the member's alignment. For a float followed by a float4x4, at is 4 after
        // the float and (4 + 15) / 16 * 16 = 16 is the matrix's offset.
        at = (at + align - 1) / align * align;
        if (m.name == name)
        {
            offset = at;
            return m.type == "float4x4";
        }
        at += size;
    }
    return false;
}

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
    // The bracket at open takes depth to 1. In {a{b}c} the inner pair goes to 2 and back, and the
    // result is 6. With open at npos the loop does not run, so the result of a failed search can
    // be passed in.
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

// Reads n from [[key(n)]], white space allowed. Without a match out keeps its value, which lets a
// caller preset a default such as the -1 of a member's colour.
bool ReadAttributeNumber(const std::string& text, const char* key, int& out)
{
    const std::regex re(std::string("\\[\\[\\s*") + key + "\\s*\\(\\s*(\\d+)\\s*\\)\\s*\\]\\]");
    std::smatch m;
    if (!std::regex_search(text, m, re))
        return false;
    // At most six digits are converted, so stoi cannot overflow an int.
    out = std::stoi(m[1].str().substr(0, 6));
    return true;
}
}

namespace
{
// What an entry point's signature names, for reading its body.
struct EntryArguments
{
    // stageIn and stageInType stay empty for a function without a stage-in argument. Both body
    // readers then give up, ReadPlacement because no struct has an empty name.
    std::string returnType;
    std::string stageIn;
    std::string stageInType;
    std::map<std::string, std::pair<std::string, int>> constants; // name -> struct, buffer
    std::map<std::string, int> textures2D;
    std::map<std::string, int> samplers;
};

// The body's statements, blocks flattened, white space collapsed to single
// spaces.
std::vector<std::string> Statements(const std::string& body)
{
    // if (x) { a = b; } gives the two entries if (x) and a = b. The patterns below match whole
    // entries and rely on there being no double spaces, line breaks or outer blanks.
    std::vector<std::string> out;
    std::string current;
    for (char ch : body)
    {
        if (ch == ';' || ch == '{' || ch == '}')
        {
            current = Trim(current);
            if (!current.empty())
                out.push_back(current);
            current.clear();
            continue;
        }
        const bool space = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
        if (space && (current.empty() || current.back() == ' '))
            continue;
        current += space ? ' ' : ch;
    }
    current = Trim(current);
    if (!current.empty())
        out.push_back(current);
    return out;
}

// The output variable: the one declared of the return type.
std::string OutputVariable(const std::vector<std::string>& statements, const std::string& returnType)
{
    // The whole statement must be type and name, so a declaration with an initialiser is not found
    // and the callers then record nothing.
    const std::regex declRe("^" + returnType + " (\\w+)$");
    std::smatch m;
    for (const std::string& st : statements)
        if (std::regex_match(st, m, declRe))
            return m[1].str();
    return "";
}

// Assignments the readers below do not understand: the variable (or output
// member) assigned.
const std::regex& AssignmentRe()
{
    // Group 1 is the variable and group 2 the member, if one is named: o.color.rgb *= 2 gives o
    // and color. The character after the equals sign must not be another one, which keeps
    // comparisons out.
    static const std::regex re("^(?:[\\w<>]+ )?(\\w+)(?:\\.(\\w+))?(?:\\.[xyzwrgba]+)? ?[-+*/]?= ?[^=].*$");
    return re;
}

// Records how a vertex function forms its position when that is one matrix from a constant buffer
// times one stage-in attribute, together with the output members copied straight from attributes.
// f.placement is set only if the whole body fits; otherwise it is left untouched.
void ReadPlacement(MTLFunctionInfo& f, const std::string& body, const EntryArguments& args, const std::map<std::string, StructInfo>& structs)
{
    const auto out = structs.find(args.returnType);
    const auto in = structs.find(args.stageInType);
    if (out == structs.end() || in == structs.end())
        return;
    std::string positionMember;
    for (const StructMember& m : out->second.ordered)
        if (m.position)
            positionMember = m.name;
    const std::vector<std::string> statements = Statements(body);
    const std::string outVar = OutputVariable(statements, args.returnType);
    if (outVar.empty() || positionMember.empty())
        return;
    // The first form is out.member = constants.matrix * in.member. The second is a plain copy,
    // out.member = in.member, with an optional swizzle on the right.
    static const std::regex positionRe("^(\\w+)\\.(\\w+) ?= ?(\\w+)\\.(\\w+) ?\\* ?(\\w+)\\.(\\w+)$");
    static const std::regex copyRe("^(\\w+)\\.(\\w+) ?= ?(\\w+)\\.(\\w+)(?:\\.[xyzw]{1,4})?$");
    MTLFunctionInfo::Placement p;
    // placed says that one position write was understood; spoiled says that another write to the
    // position was not, or came second. Either a missing first or a set second discards the
    // result.
    bool placed = false, spoiled = false;
    std::map<std::string, int> copied;
    for (const std::string& st : statements)
    {
        std::smatch m;
        if (std::regex_match(st, m, positionRe) && m[1] == outVar && m[2] == positionMember && m[5] == args.stageIn)
        {
            const auto constant = args.constants.find(m[3].str());
            const StructMember* attribute = in->second.Find(m[6].str());
            // The write counts if the buffer argument is known, the input member has an attribute
            // index and the matrix has a computable offset. The offset goes straight into p, which
            // is local until the end.
            if (!placed && constant != args.constants.end() && attribute != nullptr && attribute->attribute >= 0 &&
                structs.count(constant->second.first) != 0 && MatrixOffset(structs.at(constant->second.first), m[4].str(), p.matrixOffset))
            {
                p.buffer = constant->second.second;
                p.positionAttribute = attribute->attribute;
                placed = true;
            }
            else
                spoiled = true;
            continue;
        }
        if (std::regex_match(st, m, copyRe) && m[1] == outVar && m[3] == args.stageIn && m[2] != positionMember)
        {
            const StructMember* attribute = in->second.Find(m[4].str());
            if (attribute != nullptr && attribute->attribute >= 0)
                copied[m[2].str()] = attribute->attribute;
            else
                copied.erase(m[2].str());
            continue;
        }
        // A write in some other form, such as o.uv = o.uv * 2, makes an earlier copy untrue, so
        // the member is dropped. On the position it spoils the placement.
        if (std::regex_match(st, m, AssignmentRe()) && m[1] == outVar)
        {
            if (m[2] == positionMember)
                spoiled = true;
            copied.erase(m[2].str());
        }
    }
    if (!placed || spoiled)
        return;
    p.copied.assign(copied.begin(), copied.end());
    p.valid = true;
    f.placement = p;
}

// Follows colours from variable to variable to learn whether output colour 0 is one unmodified
// texture sample. The last write to that member decides.
void ReadTextureSample(MTLFunctionInfo& f, const std::string& body, const EntryArguments& args,
    const std::map<std::string, StructInfo>& structs)
{
    const auto out = structs.find(args.returnType);
    if (out == structs.end() || args.stageIn.empty())
        return;
    std::string colorMember;
    for (const StructMember& m : out->second.ordered)
        if (m.color == 0)
            colorMember = m.name;
    const std::vector<std::string> statements = Statements(body);
    const std::string outVar = OutputVariable(statements, args.returnType);
    if (outVar.empty() || colorMember.empty())
        return;
    static const std::regex sampleRe("^(?:float4 )?(\\w+) ?= ?(\\w+)\\.sample\\( ?(\\w+) ?, ?(\\w+)\\.(\\w+)(?:\\.xy)? ?\\)$");
    static const std::regex outputRe("^(\\w+)\\.(\\w+) ?= ?(\\w+)$");
    static const std::regex aliasRe("^(?:float4 )?(\\w+) ?= ?(?:\\( ?)?(\\w+)(?: ?\\))?(?:\\.rgba)?$");
    // What each variable holds, when it is a sample.
    std::map<std::string, MTLFunctionInfo::TextureSample> values;
    MTLFunctionInfo::TextureSample result;
    for (const std::string& st : statements)
    {
        std::smatch m;
        // A fragment that may be discarded, or colours chosen by a
        // condition, is not one sample.
        if (st.find("discard_fragment") != std::string::npos || st.compare(0, 3, "if ") == 0 || st.compare(0, 3, "if(") == 0)
            return;
        // Trace: float4 c = tex.sample(smp, in.uv) stores texture, sampler and coordinate uv under
        // c, and o.color = c then makes that the result. A sample whose arguments are not known is
        // stored as invalid, replacing what c held before.
        if (std::regex_match(st, m, sampleRe))
        {
            const auto texture = args.textures2D.find(m[2].str());
            const auto sampler = args.samplers.find(m[3].str());
            MTLFunctionInfo::TextureSample v;
            if (texture != args.textures2D.end() && sampler != args.samplers.end() && m[4] == args.stageIn)
            {
                v.valid = true;
                v.texture = texture->second;
                v.sampler = sampler->second;
                v.coordinate = m[5].str();
            }
            values[m[1].str()] = v;
            continue;
        }
        if (std::regex_match(st, m, outputRe) && m[1] == outVar)
        {
            const auto v = values.find(m[3].str());
            if (m[2] == colorMember)
                result = v != values.end() ? v->second : MTLFunctionInfo::TextureSample();
            continue;
        }
        // A plain copy between variables carries the sample along; copying from a variable that
        // holds none stores an invalid one.
        if (std::regex_match(st, m, aliasRe) && m[2] != outVar)
        {
            const auto v = values.find(m[2].str());
            values[m[1].str()] = v != values.end() ? v->second : MTLFunctionInfo::TextureSample();
            continue;
        }
        // Arithmetic or a partial write ends the tracking: the variable no longer holds a bare
        // sample, and if it was the output colour the result goes back to invalid.
        if (std::regex_match(st, m, AssignmentRe()))
        {
            if (m[1] == outVar && m[2] == colorMember)
                result = MTLFunctionInfo::TextureSample();
            values.erase(m[1].str());
        }
    }
    f.sample = result;
}
} // namespace

MTLRef<MTLLibrary> MTLParseLibrarySource(const std::string& original, std::unique_ptr<MTLError>* error)
{
    // The caller may pass a null error pointer; the null library alone then tells of the failure.
    auto fail = [&](const std::string& reason) -> MTLRef<MTLLibrary> {
        if (error != nullptr)
            *error = std::make_unique<MTLError>("Compilation failed", reason);
        return nullptr;
    };
    const std::string source = StripComments(original);
    if (source.find("#error") != std::string::npos)
        return fail("#error directive");
    // The test for negative counts inside the loop catches a closing bracket that comes too early,
    // as in }{, where the final sum would still be 0.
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
        // The pattern ends in the opening brace, so the last matched character is its position.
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
            StructMember member;
            int attribute;
            if (ReadAttributeNumber(decl, "attribute", attribute))
            {
                info.attributes.push_back(attribute);
                member.attribute = attribute;
            }
            // The result is not tested because color keeps its -1 when there is no such attribute.
            ReadAttributeNumber(decl, "color", member.color);
            member.position = std::regex_search(decl, std::regex("\\[\\[\\s*position\\s*\\]\\]"));
            const size_t attr = decl.find("[[");
            if (attr != std::string::npos)
                decl = Trim(decl.substr(0, attr));
            // Takes the last word as the name and what precedes it as the type: float4 v[8] gives
            // name v, type float4 and array true. Attributes were cut off above, since the pattern
            // is tied to the end.
            static const std::regex nameRe("(\\w+)\\s*(\\[\\s*\\d*\\s*\\])?$");
            std::smatch m;
            if (std::regex_search(decl, m, nameRe))
            {
                info.members.insert(m[1].str());
                member.name = m[1].str();
                member.array = m[2].matched;
                member.type = Trim(decl.substr(0, size_t(m.position(0))));
                info.ordered.push_back(member);
            }
        }
    }

    std::vector<MTLFunctionInfo> functions;
    static const std::regex entryRe("\\b(vertex|fragment)\\s+(\\w+)\\s+(\\w+)\\s*\\(");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entryRe); it != std::sregex_iterator(); ++it)
    {
        MTLFunctionInfo f;
        f.kind = (*it)[1].str() == "vertex" ? MTLFunctionInfo::kVertex : MTLFunctionInfo::kFragment;
        f.name = (*it)[3].str();
        // An entry point must return a struct declared in this source; a plain type such as float4
        // is refused too.
        if (structs.find((*it)[2].str()) == structs.end())
            return fail("unknown return type '" + (*it)[2].str() + "' of '" + f.name + "'");
        const size_t open = size_t(it->position(0) + it->length(0) - 1);
        const size_t close = MatchBracket(source, open, '(', ')');
        // A failed search gives npos, which find and MatchBracket pass on as npos. The test below
        // therefore looks at close and bodyClose before it cuts out the text between signature and
        // body.
        const size_t bodyOpen = source.find('{', close);
        const size_t bodyClose = bodyOpen == std::string::npos ? bodyOpen : MatchBracket(source, bodyOpen, '{', '}');
        if (close == std::string::npos || bodyClose == std::string::npos || Trim(source.substr(close + 1, bodyOpen - close - 1)) != "")
            return fail("malformed entry point '" + f.name + "'");

        // Split the parameters at the commas outside brackets.
        std::vector<std::string> params;
        const std::string list = source.substr(open + 1, close - open - 1);
        int depth = 0;
        size_t from = 0;
        // Runs one step past the end with a comma made up there, so that the last parameter is
        // pushed by the same branch as the others.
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
        // Holds constant and device references alike, for the member check below. args.constants
        // takes the constant ones only, as the matrix of a placement must come from there.
        std::map<std::string, std::string> constantArgs; // argument name -> struct
        EntryArguments args;
        args.returnType = (*it)[2].str();
        for (const std::string& p : params)
        {
            if (p.empty())
                continue;
            int n;
            static const std::regex argNameRe("(\\w+)\\s*\\[\\[");
            std::smatch nameMatch;
            const std::string argName = std::regex_search(p, nameMatch, argNameRe) ? nameMatch[1].str() : std::string();
            if (p.find("[[stage_in]]") != std::string::npos || p.find("[[ stage_in ]]") != std::string::npos)
            {
                static const std::regex typeRe("^(\\w+)");
                std::smatch m;
                if (!std::regex_search(p, m, typeRe) || structs.find(m[1].str()) == structs.end())
                    return fail("unknown stage-in type in '" + f.name + "'");
                if (f.kind == MTLFunctionInfo::kVertex)
                    f.attributes = structs[m[1].str()].attributes;
                args.stageIn = argName;
                args.stageInType = m[1].str();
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
                    if (p.compare(0, 8, "constant") == 0)
                        args.constants[m[2].str()] = {m[1].str(), n};
                }
            }
            else if (ReadAttributeNumber(p, "texture", n))
            {
                f.textures.push_back(n);
                if (p.compare(0, 9, "texture2d") == 0)
                    args.textures2D[argName] = n;
            }
            else if (ReadAttributeNumber(p, "sampler", n))
            {
                f.samplers.push_back(n);
                args.samplers[argName] = n;
            }
            else
                return fail("argument '" + p + "' of '" + f.name + "' has no binding");
            // Texture and sampler pairs may share one parameter entry.
            if (p.find("sampler") != std::string::npos && ReadAttributeNumber(p, "sampler", n) &&
                std::find(f.samplers.begin(), f.samplers.end(), n) == f.samplers.end())
                f.samplers.push_back(n);
        }
        const std::string body = source.substr(bodyOpen, bodyClose - bodyOpen + 1);
        // Finds uses of the form argument.member in the body. With an argument named g of a struct
        // without the member tint, g.tint fails the whole library.
        for (const auto& [arg, type] : constantArgs)
        {
            const std::regex useRe("\\b" + arg + "\\s*\\.\\s*(\\w+)");
            const StructInfo& s = structs[type];
            for (auto u = std::sregex_iterator(body.begin(), body.end(), useRe); u != std::sregex_iterator(); ++u)
                if (s.members.find((*u)[1].str()) == s.members.end())
                    return fail("no member named '" + (*u)[1].str() + "' in struct '" + type + "' (function '" + f.name + "')");
        }
        if (f.kind == MTLFunctionInfo::kVertex)
            ReadPlacement(f, body, args, structs);
        else
            ReadTextureSample(f, body, args, structs);
        for (const MTLFunctionInfo& other : functions)
            if (other.name == f.name)
                return fail("redefinition of '" + f.name + "'");
        functions.push_back(std::move(f));
    }
    // Source without entry points still gives a library, with an empty function list.
    return MTLMake<MTLLibrary>(std::move(functions));
}
