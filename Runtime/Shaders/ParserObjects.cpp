/*
 * Backs the shader parser with tag ids, the construction and destruction of parsed records, and
 * the stack through which nested blocks inherit state. Ownership runs downwards: a shader deletes
 * its subshaders, those their passes, and passes their programs. A parse sets the root state
 * first, then pushes a copy on entering a nested block and pops it on leaving. The tag map and
 * state stack are shared globals without locking.
 */
#include "Runtime/Shaders/ParserObjects.h"
#include <map>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace Prismcode
{
namespace
{
using TagMap = std::map<std::string, int32_t, std::less<>>;
// On the heap rather than a function static: the registries are emptied by a
// shutdown callback that may run at exit, after such a static is destroyed.
TagMap* g_Tags = nullptr;
// Creates the map on first use, which also covers a request that comes after a cleanup.
TagMap& Tags()
{
    if (g_Tags == nullptr)
        g_Tags = TEVLO_NEW(TagMap, kMemShader)();
    return *g_Tags;
}

void NoShaderNameStartup() {}
// Exists for its initialiser, which registers the cleanup during static initialisation. The
// startup half of the pair has nothing to do.
const int s_NameRegistriesRegistered = RegisterStartupAndShutdownCallbacks(0, &NoShaderNameStartup, &CleanupShaderNameRegistries, 0);

struct StateStack
{
    ParserShaderState* root = nullptr;
    std::vector<ParserShaderState*> entries; // owned, above the root
};
StateStack& Stack()
{
    static StateStack stack;
    return stack;
}

// Folds ASCII letters alone, without regard to locale. Both strings must end together: "Hide"
// against "HideInInspector" stops at index 4 and fails the final test.
bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}
}

// The id is the map's size before the insert, so texts get 0, 1, 2 and so on. Cleanup restarts the
// count, so ids must not be kept across it.
int32_t GetTagID(const std::string& text)
{
    auto& tags = Tags();
    auto it = tags.find(text);
    if (it != tags.end())
        return it->second;
    const int32_t id = int32_t(tags.size());
    tags.emplace(text, id);
    return id;
}

// A linear search by value, as the map is keyed by text. It reads g_Tags directly so that a lookup
// does not create the map.
std::string GetTagName(int32_t id)
{
    if (g_Tags != nullptr)
        for (const auto& [text, tagID] : *g_Tags)
            if (tagID == id)
                return text;
    return "<unknown tag>";
}

// The two known attributes become flags and are left out of the list; the others keep their order
// and spelling.
ParserProperty::ParserProperty(const std::string& n, const std::string& d, int32_t k, const std::vector<std::string>& attrs)
    : name(n), description(d), kind(k)
{
    attributes.reserve(attrs.size());
    for (const std::string& a : attrs)
    {
        if (EqualsNoCase(a, "HideInInspector"))
            flags |= kParserPropertyHideInInspector;
        else if (EqualsNoCase(a, "PerRendererData"))
            flags |= kParserPropertyPerRendererData;
        else
            attributes.push_back(a);
    }
}

void ParserChannelBindings::Clear()
{
    for (int32_t& s : sources)
        s = -1;
    targetMask = 0;
    sourceMask = 0;
}

ParserShaderState::ParserShaderState()
{
    fogStart = StateValue(0.0f, FastPropertyName("tevlo_FogStart").index);
    fogEnd = StateValue(0.0f, FastPropertyName("tevlo_FogEnd").index);
    fogDensity = StateValue(0.0f, FastPropertyName("tevlo_FogDensity").index);
    fogColor = StateColor(0, 0, 0, 0);
    fogColor.id = FastPropertyName("tevlo_FogColor").index;
}

ParserSubProgram* NewParserSubProgram()
{
    ParserSubProgram* sub = TEVLO_NEW(ParserSubProgram, kMemShader)();
    sub->vectorParams.reserve(8);
    sub->matrixParams.reserve(4);
    sub->textureParams.reserve(4);
    return sub;
}

ParserProgram::~ParserProgram()
{
    for (ParserSubProgram* sub : subPrograms)
        TEVLO_DELETE(sub, kMemShader);
}

ParserPass::~ParserPass()
{
    for (ParserProgram*& p : programs)
    {
        TEVLO_DELETE(p, kMemShader);
        p = nullptr;
    }
}

void DestroyParserPass(ParserBasePass* pass)
{
    if (pass == nullptr)
        return;
    // Through the virtual destructor; the storage starts at the object.
    void* storage = dynamic_cast<void*>(pass);
    pass->~ParserBasePass();
    FreeWithLabel(storage, kMemShader);
}

ParserSubShader::~ParserSubShader()
{
    for (ParserBasePass* pass : passes)
        DestroyParserPass(pass);
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* sub : subShaders)
        TEVLO_DELETE(sub, kMemShader);
}

// Frees entries left by an earlier parse that did not pop them all. The old root is dropped but
// not deleted, since the caller owns it.
void PushRootState(ParserShaderState* root)
{
    StateStack& s = Stack();
    for (ParserShaderState* e : s.entries)
        TEVLO_DELETE(e, kMemShader);
    s.entries.clear();
    s.root = root;
}

ParserShaderState* GetCurrentState()
{
    StateStack& s = Stack();
    return s.entries.empty() ? s.root : s.entries.back();
}

// Copying the top lets a nested block change its state without touching the enclosing one. With an
// empty stack the new entry gets the defaults.
void PushStateCopy()
{
    ParserShaderState* top = GetCurrentState();
    Stack().entries.push_back(top != nullptr ? TEVLO_NEW(ParserShaderState, kMemShader)(*top) : TEVLO_NEW(ParserShaderState, kMemShader)());
}

// Deletes the top copy, so pointers from GetCurrentState to it end here. Once no copies remain, a
// further pop just forgets the root.
void PopState()
{
    StateStack& s = Stack();
    if (!s.entries.empty())
    {
        TEVLO_DELETE(s.entries.back(), kMemShader);
        s.entries.pop_back();
    }
    else
        s.root = nullptr;
}

size_t GetStateStackDepth()
{
    StateStack& s = Stack();
    return s.entries.size() + (s.root != nullptr ? 1 : 0);
}

// Can run more than once, directly and at shutdown; resetting g_Tags to null keeps the map from
// being deleted twice.
void CleanupShaderNameRegistries()
{
    CleanupFastPropertyNames();
    if (g_Tags != nullptr)
        TEVLO_DELETE(g_Tags, kMemShader);
    g_Tags = nullptr;
    ShaderKeywordMap::Cleanup();
}

void CleanupPrismcode()
{
    ReleaseGlobalProperties();
    DestroyDefaultTexEnvs();
    CleanupShaderNameRegistries();
    PushRootState(nullptr);
    // clear() keeps a vector's capacity, so swapping with an empty temporary is what gives the
    // memory back.
    std::vector<ParserShaderState*>().swap(Stack().entries);
}
}
