/*
 * Implements a small in-memory kit whose linker and engine compute real pixels from a simple
 * word-based format. WritePackage makes package bytes, PushPackage parses and merges them into a
 * linker handle's graph, ShuffleOutput adds outputs built from the pushed sources, and Link
 * serialises the selected ones. CreateHandle reads those bytes back, PushInput and PushOutputs
 * queue work, and Start computes it, leaving pixels in the handle until GrabOutput or End. On the
 * linker side, packages and shuffles must come before StartSelection, SelectOutput and Link after
 * it. Handles keep a plain pointer to their context, so the context must outlive their use.
 */
#include "Platform/ProceduralKit/TestKit.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace ProceduralKit
{
namespace
{
constexpr uint32_t kPackageMagic = 0x314B5054u; // "TPK1"
constexpr uint32_t kLinkedMagic = 0x314B4C54u;  // "TLK1"
// Limits that ReadPackage puts on counts before it sizes anything from them. WritePackage does not
// check them, so a larger graph is written but cannot be read back.
constexpr uint32_t kMaxGraphs = 64;
constexpr uint32_t kMaxEntries = 256;
constexpr uint32_t kMaxNameBytes = 256;
// Output sizes travel in 16-bit fields; the kit computes in memory, so an
// output holds at most 4 Mi pixels.
constexpr uint32_t kMaxSize = 65535;
constexpr uint64_t kMaxPixels = uint64_t(1) << 22;

// Both sides and the area must pass: 4096 x 1024 is exactly 4194304 pixels and is accepted, 4096 x
// 2048 is refused although each side fits. Both readers apply this to their outputs, so Start can
// count on nonzero sizes that fit OutputData's 16-bit fields.
bool IsOutputSize(uint32_t width, uint32_t height)
{
    return width != 0 && width <= kMaxSize && height != 0 && height <= kMaxSize && uint64_t(width) * height <= kMaxPixels;
}
constexpr uint32_t kFirstRenumberedUID = 0x40000000u;
constexpr int kErrorBadData = 2;
constexpr int kErrorUnknownUID = 3;
constexpr int kErrorState = 4;

class Writer
{
public:
    // Words are copied in the machine's own byte order and Reader does the same, so the bytes
    // round-trip only between machines of equal endianness.
    void Word(uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void Int(int32_t v) { Word(uint32_t(v)); }
    void Float(float v)
    {
        uint32_t w = 0;
        std::memcpy(&w, &v, 4);
        Word(w);
    }
    std::vector<uint8_t> bytes;
};

// Bounds-checked cursor over bytes it does not own, so they must outlive it. A read that does not
// fit returns false and leaves the position alone. Because m_Offset never passes m_Size, the
// unsigned subtraction in each check cannot wrap.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(bytes != nullptr ? size : 0) {}
    bool Word(uint32_t& out)
    {
        if (m_Size - m_Offset < 4)
            return false;
        std::memcpy(&out, m_Bytes + m_Offset, 4);
        m_Offset += 4;
        return true;
    }
    bool Int(int32_t& out)
    {
        uint32_t w = 0;
        if (!Word(w))
            return false;
        out = int32_t(w);
        return true;
    }
    bool Float(float& out)
    {
        uint32_t w = 0;
        if (!Word(w))
            return false;
        std::memcpy(&out, &w, 4);
        return true;
    }
    bool Bytes(void* out, size_t count)
    {
        if (m_Size - m_Offset < count)
            return false;
        std::memcpy(out, m_Bytes + m_Offset, count);
        m_Offset += count;
        return true;
    }
    size_t Left() const { return m_Size - m_Offset; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

// The accepted types fall into three groups that PushInput and Start treat differently: 0 to 3 are
// floats, 4 and 8 to 10 are integers, 5 is an image. 6 and 7 are refused.
bool IsKnownKind(int32_t type) { return (type >= 0 && type <= 5) || (type >= 8 && type <= 10); }

// Type 2 gives 3 floats, type 4 one integer, type 9 gives 3 integers. An image (5) gives 0, so the
// component loop in Start leaves the colour alone for it.
int ComponentCount(int32_t type)
{
    if (type >= 0 && type <= 3)
        return type + 1;
    if (type == 4)
        return 1;
    if (type >= 8 && type <= 10)
        return type - 6;
    return 0;
}

// The first test is a negated comparison so that NaN also lands on 0. The fraction is dropped, so
// callers add 0.5 when they want rounding: 127.5 + 0.5 gives 128.
uint8_t SaturateByte(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return uint8_t(v);
}

// A graph's output as the linker holds it after a push.
struct PushedOutput
{
    uint32_t uid = 0;
    uint32_t width = 1, height = 1;
    uint32_t sourceInput = 0;
    uint8_t color[4] = {};
    bool selected = false;
};
struct LinkedInput
{
    uint32_t uid = 0;
    int32_t type = 0;
    bool fixed = false;
    int32_t fixedValues[4] = {};
};
struct Shuffled
{
    uint32_t uid = 0;
    uint32_t source = 0;
    int32_t formatCode = 0;
    int32_t mipmaps = 0;
    ChannelRecord record;
};

struct LinkedGraph
{
    std::vector<PushedOutput> sources;
    std::vector<LinkedInput> inputs;
    std::vector<Shuffled> outputs;
};

// Layout: five header words, then 20 bytes per source, 28 per input and 84 per output, so one of
// each gives 20 + 20 + 28 + 84 = 152 bytes. ReadLinked reads the fields in the same order, so the
// two must change together.
void WriteLinked(const LinkedGraph& graph, std::vector<uint8_t>& out)
{
    Writer w;
    w.Word(kLinkedMagic);
    w.Word(0); // total size, patched below
    w.Word(uint32_t(graph.sources.size()));
    w.Word(uint32_t(graph.inputs.size()));
    w.Word(uint32_t(graph.outputs.size()));
    for (const PushedOutput& s : graph.sources)
    {
        w.Word(s.uid);
        w.Word(s.width);
        w.Word(s.height);
        w.Word(s.sourceInput);
        uint32_t c = 0;
        std::memcpy(&c, s.color, 4);
        w.Word(c);
    }
    for (const LinkedInput& i : graph.inputs)
    {
        w.Word(i.uid);
        w.Int(i.type);
        w.Word(i.fixed ? 1 : 0);
        for (int32_t v : i.fixedValues)
            w.Int(v);
    }
    for (const Shuffled& o : graph.outputs)
    {
        w.Word(o.uid);
        w.Word(o.source);
        w.Int(o.formatCode);
        w.Int(o.mipmaps);
        for (const ChannelEntry& e : o.record.entries)
        {
            w.Word(e.sourceUID);
            w.Int(e.sourceChannel);
            w.Float(e.low);
            w.Float(e.high);
        }
        w.Word(o.record.levels);
    }
    const uint32_t total = uint32_t(w.bytes.size());
    std::memcpy(w.bytes.data() + 4, &total, 4);
    out.swap(w.bytes);
}

// Fails on a wrong magic, a total that differs from size, an entry cut short, a bad output size or
// bytes left over. The graph may be partly filled by then, so the caller has to throw it away, as
// CreateHandle does.
bool ReadLinked(const uint8_t* bytes, size_t size, LinkedGraph& graph)
{
    Reader r(bytes, size);
    uint32_t magic = 0, total = 0, sources = 0, inputs = 0, outputs = 0;
    if (!r.Word(magic) || magic != kLinkedMagic || !r.Word(total) || total != size || !r.Word(sources) || !r.Word(inputs) ||
        !r.Word(outputs))
        return false;
    // Each entry takes at least 20 bytes: refuse counts the bytes cannot hold.
    if (uint64_t(sources) + inputs + outputs > r.Left() / 20)
        return false;
    // Sized only after the count check: with 40 bytes left at most 2 entries pass, so a damaged
    // count cannot cause a huge allocation.
    graph.sources.resize(sources);
    for (PushedOutput& s : graph.sources)
    {
        uint32_t c = 0;
        if (!r.Word(s.uid) || !r.Word(s.width) || !r.Word(s.height) || !r.Word(s.sourceInput) || !r.Word(c))
            return false;
        if (!IsOutputSize(s.width, s.height))
            return false;
        std::memcpy(s.color, &c, 4);
    }
    graph.inputs.resize(inputs);
    for (LinkedInput& i : graph.inputs)
    {
        uint32_t fixed = 0;
        if (!r.Word(i.uid) || !r.Int(i.type) || !r.Word(fixed))
            return false;
        i.fixed = fixed != 0;
        for (int32_t& v : i.fixedValues)
            if (!r.Int(v))
                return false;
    }
    graph.outputs.resize(outputs);
    for (Shuffled& o : graph.outputs)
    {
        if (!r.Word(o.uid) || !r.Word(o.source) || !r.Int(o.formatCode) || !r.Int(o.mipmaps))
            return false;
        for (ChannelEntry& e : o.record.entries)
            if (!r.Word(e.sourceUID) || !r.Int(e.sourceChannel) || !r.Float(e.low) || !r.Float(e.high))
                return false;
        if (!r.Word(o.record.levels))
            return false;
    }
    return r.Left() == 0;
}
} // namespace

struct Context
{
    void* userData = nullptr;
    Callbacks callbacks;
};

struct Handle
{
    Context* context = nullptr;
    LinkedGraph graph;
    // The last value pushed for each engine input.
    struct Value
    {
        float floats[4] = {};
        int32_t ints[4] = {};
        // Points at the caller's own record, which Start writes to and passes to the image
        // callback, so it must stay alive until the last Start that uses it.
        InputImageDesc* image = nullptr;
        bool set = false;
    };
    std::vector<Value> values;
    std::vector<uint32_t> wanted;
    // Finished pixels by output UID, owned here until GrabOutput hands them over or End frees
    // them.
    std::map<uint32_t, OutputData> results;
    uint32_t budget = 0;
};

struct LinkerContext
{
    LinkerCallback callback = nullptr;
    void* userData = nullptr;
};

struct LinkerHandle
{
    LinkerContext* context = nullptr;
    LinkedGraph graph;
    bool selecting = false;
    uint32_t nextUID = kFirstRenumberedUID;
    std::vector<uint8_t> linked;
};

// Layout: magic and graph count, then for each graph the name's length and unpadded bytes, two
// counts, 8 bytes per input and 20 per output. A nameless graph with one input and one output
// takes 8 + 12 + 8 + 20 = 48 bytes.
std::vector<uint8_t> TestKit::WritePackage(const std::vector<Graph>& graphs)
{
    Writer w;
    w.Word(kPackageMagic);
    w.Word(uint32_t(graphs.size()));
    for (const Graph& g : graphs)
    {
        w.Word(uint32_t(g.name.size()));
        w.bytes.insert(w.bytes.end(), g.name.begin(), g.name.end());
        w.Word(uint32_t(g.inputs.size()));
        w.Word(uint32_t(g.outputs.size()));
        for (const Input& i : g.inputs)
        {
            w.Word(i.uid);
            w.Int(i.type);
        }
        for (const Output& o : g.outputs)
        {
            w.Word(o.uid);
            w.Word(o.width);
            w.Word(o.height);
            w.Word(o.sourceInput);
            uint32_t c = 0;
            std::memcpy(&c, o.color, 4);
            w.Word(c);
        }
    }
    return w.bytes;
}

bool TestKit::ReadPackage(const uint8_t* bytes, size_t size, std::vector<Graph>& graphs)
{
    graphs.clear();
    Reader r(bytes, size);
    uint32_t magic = 0, count = 0;
    if (!r.Word(magic) || magic != kPackageMagic || !r.Word(count) || count > kMaxGraphs)
        return false;
    // Inputs and outputs of all graphs share one number space, and the sort at the end brings
    // duplicates together. PushPackage relies on this: it compares new UIDs only with those of
    // earlier pushes.
    std::vector<uint32_t> uids;
    for (uint32_t g = 0; g < count; ++g)
    {
        Graph graph;
        uint32_t nameBytes = 0, inputs = 0, outputs = 0;
        if (!r.Word(nameBytes) || nameBytes > kMaxNameBytes)
            return false;
        graph.name.resize(nameBytes);
        if (!r.Bytes(graph.name.data(), nameBytes) || !r.Word(inputs) || !r.Word(outputs) || inputs > kMaxEntries ||
            outputs > kMaxEntries)
            return false;
        if (uint64_t(inputs) * 8 + uint64_t(outputs) * 20 > r.Left())
            return false;
        graph.inputs.resize(inputs);
        for (Input& i : graph.inputs)
        {
            if (!r.Word(i.uid) || !r.Int(i.type) || i.uid == 0 || !IsKnownKind(i.type))
                return false;
            uids.push_back(i.uid);
        }
        graph.outputs.resize(outputs);
        for (Output& o : graph.outputs)
        {
            uint32_t c = 0;
            if (!r.Word(o.uid) || !r.Word(o.width) || !r.Word(o.height) || !r.Word(o.sourceInput) || !r.Word(c) || o.uid == 0)
                return false;
            if (!IsOutputSize(o.width, o.height))
                return false;
            std::memcpy(o.color, &c, 4);
            uids.push_back(o.uid);
        }
        // An output may name only an input of its own graph, which guarantees that PushPackage
        // finds it in its name map. UID 0 is refused above, so 0 is free to mean no input.
        for (const Output& o : graph.outputs)
            if (o.sourceInput != 0 &&
                std::none_of(graph.inputs.begin(), graph.inputs.end(), [&](const Input& i) { return i.uid == o.sourceInput; }))
                return false;
        graphs.push_back(std::move(graph));
    }
    std::sort(uids.begin(), uids.end());
    if (std::adjacent_find(uids.begin(), uids.end()) != uids.end())
        return false;
    return r.Left() == 0;
}

// ---- engine

Context* TestKit::CreateContext(void* userData) { return new Context{userData, Callbacks()}; }
void TestKit::ReleaseContext(Context* context) { delete context; }
void TestKit::SetCallbacks(Context* context, const Callbacks& callbacks)
{
    if (context != nullptr)
        context->callbacks = callbacks;
}

int TestKit::CreateHandle(Handle** handle, Context* context, const void* data, size_t size)
{
    if (handle == nullptr)
        return kErrorState;
    *handle = nullptr;
    if (context == nullptr || data == nullptr)
        return kErrorState;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Stored linked data comes without its count: it carries its own.
    if (size == 0)
    {
        uint32_t total = 0;
        std::memcpy(&total, bytes + 4, 4);
        size = total;
    }
    Handle* created = new Handle;
    created->context = context;
    if (!ReadLinked(bytes, size, created->graph))
    {
        delete created;
        return kErrorBadData;
    }
    // Fixed inputs leave the list, so the indexes used by GetInputDescription, PushInput and the
    // image callback count only the free ones: with the first of two inputs fixed, index 0 is the
    // second. The values are sized afterwards to keep entry i matched to input i.
    created->graph.inputs.erase(std::remove_if(created->graph.inputs.begin(), created->graph.inputs.end(),
                                               [](const LinkedInput& i) { return i.fixed; }),
                                created->graph.inputs.end());
    created->values.resize(created->graph.inputs.size());
    *handle = created;
    m_LiveHandles.fetch_add(1);
    return kOK;
}

void TestKit::ReleaseHandle(Handle* handle)
{
    if (handle == nullptr)
        return;
    // Ungrabbed pixels must go back through the context's free callback before the map is
    // destroyed, so the context must still exist here.
    End(handle, kEndNothingStarted);
    delete handle;
    m_LiveHandles.fetch_sub(1);
}

int TestKit::GetInputDescription(Handle* handle, uint32_t index, Description* description)
{
    if (handle == nullptr || description == nullptr || index >= handle->graph.inputs.size())
        return kErrorUnknownUID;
    description->uid = handle->graph.inputs[index].uid;
    description->type = handle->graph.inputs[index].type;
    return kOK;
}

int TestKit::GetOutputDescription(Handle* handle, uint32_t index, Description* description)
{
    if (handle == nullptr || description == nullptr || index >= handle->graph.outputs.size())
        return kErrorUnknownUID;
    description->uid = handle->graph.outputs[index].uid;
    description->type = 0;
    return kOK;
}

int TestKit::SwitchHardware(Handle* handle, const HardwareResources& resources)
{
    if (handle == nullptr)
        return kErrorState;
    handle->budget = resources.memoryBudget;
    m_LastAllowedProcessors.store(int(std::count(std::begin(resources.processors), std::end(resources.processors), uint8_t(0x09))));
    return kOK;
}

int TestKit::PushInput(Handle* handle, uint32_t flags, uint32_t index, int type, const void* value)
{
    if (handle == nullptr || index >= handle->graph.inputs.size())
        return kErrorUnknownUID;
    // A hint is only counted: it returns before the value and type checks, so the value may be
    // null and the stored one stays.
    if ((flags & kPushHint) != 0)
    {
        m_Hints.fetch_add(1);
        return kOK;
    }
    if (value == nullptr || type != handle->graph.inputs[index].type)
        return kErrorBadData;
    Handle::Value& v = handle->values[index];
    // An image is kept by pointer, the other types by copy. The copy takes 16 bytes whatever the
    // type, so the caller must pass four floats or integers even for a one-component input. A
    // value stays set across Start and End until the next push.
    if (type == 5)
        v.image = static_cast<InputImageDesc*>(const_cast<void*>(value));
    else if (type >= 0 && type <= 3)
        std::memcpy(v.floats, value, sizeof(v.floats));
    else
        std::memcpy(v.ints, value, sizeof(v.ints));
    v.set = true;
    m_ValuePushes.fetch_add(1);
    return kOK;
}

int TestKit::PushOutputs(Handle* handle, uint32_t, const uint32_t* uids, uint32_t count)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kErrorState;
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool known = std::any_of(handle->graph.outputs.begin(), handle->graph.outputs.end(),
                                       [&](const Shuffled& o) { return o.uid == uids[i]; });
        if (!known)
            return kErrorUnknownUID;
        // Asking twice for an output computes it once. The list is handled in order, so for a
        // known, an unknown and another known UID the first stays queued, the call fails and the
        // third is not reached.
        if (std::find(handle->wanted.begin(), handle->wanted.end(), uids[i]) == handle->wanted.end())
            handle->wanted.push_back(uids[i]);
    }
    return kOK;
}

namespace
{
const PushedOutput* FindSource(const LinkedGraph& graph, uint32_t uid)
{
    for (const PushedOutput& s : graph.sources)
        if (s.uid == uid)
            return &s;
    return nullptr;
}
} // namespace

// Computes each wanted output in push order and stores it under its UID. An output whose source is
// missing or whose allocation fails is skipped and the call still answers kOK, so callers learn of
// it from the absent completion callback or from GrabOutput.
int TestKit::Start(Handle* handle)
{
    if (handle == nullptr)
        return kErrorState;
    m_Starts.fetch_add(1);
    const Callbacks& cb = handle->context->callbacks;
    // The list is copied and cleared first, so outputs pushed from within a callback wait for the
    // next Start and do not disturb this loop.
    const std::vector<uint32_t> wanted = handle->wanted;
    handle->wanted.clear();
    for (uint32_t uid : wanted)
    {
        uint32_t outputIndex = 0;
        // Ends without a bounds check because PushOutputs admits only UIDs found in this list.
        while (handle->graph.outputs[outputIndex].uid != uid)
            ++outputIndex;
        const Shuffled& output = handle->graph.outputs[outputIndex];
        const PushedOutput* main = FindSource(handle->graph, output.source);
        if (main == nullptr)
            continue;
        const uint64_t pixelCount = uint64_t(main->width) * main->height;
        const uint64_t needed = pixelCount * 4;
        // The budget grows through the user's overflow callback; a budget of
        // 0 is no limit. The callback gets a bounded number of chances.
        const uint64_t asked = std::max(needed, m_WorkingMemory.load());
        // The budget is read again on each round because the callback may raise it through
        // SwitchHardware. A 64 x 64 output needs 16384 bytes, so a budget of 10000 triggers the
        // callback, and 16384 or 0 ends the loop if m_WorkingMemory asks for no more.
        for (int tries = 0; handle->budget != 0 && handle->budget < asked && tries < 8; ++tries)
        {
            m_Overflows.fetch_add(1);
            if (cb.memoryOverflow != nullptr)
                cb.memoryOverflow(handle);
        }
        void* memory = cb.allocate != nullptr ? cb.allocate(size_t(needed), 16) : nullptr;
        if (memory == nullptr)
            continue;
        // The pixels of each source this output reads.
        struct SourcePixels
        {
            uint32_t uid;
            std::vector<uint8_t> rgba;
        };
        std::vector<SourcePixels> sources;
        for (const ChannelEntry& e : output.record.entries)
        {
            if (std::any_of(sources.begin(), sources.end(), [&](const SourcePixels& s) { return s.uid == e.sourceUID; }))
                continue;
            const PushedOutput* s = FindSource(handle->graph, e.sourceUID);
            SourcePixels pixels{e.sourceUID, {}};
            // A source that is missing or differs in size from the main one keeps an empty pixel
            // list, and its channels then read as 0; nothing is rescaled.
            if (s != nullptr && s->width == main->width && s->height == main->height)
            {
                pixels.rgba.resize(size_t(pixelCount) * 4);
                uint8_t color[4];
                std::memcpy(color, s->color, 4);
                const uint8_t* image = nullptr;
                for (size_t i = 0; i < handle->graph.inputs.size(); ++i)
                {
                    const LinkedInput& input = handle->graph.inputs[i];
                    Handle::Value& value = handle->values[i];
                    if (input.uid != s->sourceInput || !value.set)
                        continue;
                    const int n = ComponentCount(input.type);
                    // A pushed value replaces only as many components as its type has. Type 2 with
                    // 0.5, 1, 0 gives 128, 255, 0 and keeps the source's own alpha. Integers are
                    // taken as bytes and clamped, so 300 becomes 255.
                    for (int c = 0; c < n; ++c)
                        color[c] = input.type <= 3 ? SaturateByte(double(value.floats[c]) * 255.0 + 0.5) : SaturateByte(value.ints[c]);
                    if (input.type == 5 && value.image != nullptr)
                    {
                        InputImageDesc& desc = *value.image;
                        desc.requestedWidth = s->width;
                        desc.requestedHeight = s->height;
                        desc.requestedPixelFormat = 0;
                        desc.requestedMipCount = 1;
                        m_ImageRequests.fetch_add(1);
                        if (cb.inputImage != nullptr)
                            cb.inputImage(handle, uint32_t(i), &desc);
                        // The callback's image counts only if it has exactly the requested size
                        // and format; otherwise the source is filled with its colour.
                        if (desc.pixels != nullptr && desc.width == s->width && desc.height == s->height && desc.pixelFormat == 0)
                            image = static_cast<const uint8_t*>(desc.pixels);
                    }
                }
                for (uint64_t p = 0; p < pixelCount; ++p)
                    std::memcpy(&pixels.rgba[size_t(p) * 4], image != nullptr ? image + p * 4 : color, 4);
            }
            sources.push_back(std::move(pixels));
        }
        uint8_t* out = static_cast<uint8_t*>(memory);
        for (uint64_t p = 0; p < pixelCount; ++p)
            for (int slot = 0; slot < 4; ++slot)
            {
                const ChannelEntry& e = output.record.entries[slot];
                const SourcePixels* s = nullptr;
                for (const SourcePixels& candidate : sources)
                    if (candidate.uid == e.sourceUID)
                        s = &candidate;
                double v = 0.0;
                if (s != nullptr && !s->rgba.empty())
                    v = s->rgba[size_t(p) * 4 + size_t(e.sourceChannel & 3)];
                // Levels map a byte onto low..high and are rounded: with low 0.25, high 0.75 and
                // byte 100, 63.75 + 50 + 0.5 gives 114. With low 1 and high 0 the channel is
                // inverted. Without levels the byte passes unchanged and needs no rounding.
                if (output.record.levels != 0)
                    v = 255.0 * double(e.low) + (double(e.high) - double(e.low)) * v;
                out[size_t(p) * 4 + size_t(slot)] = SaturateByte(v + (output.record.levels != 0 ? 0.5 : 0.0));
            }
        OutputData data;
        data.pixels = out;
        data.width = uint16_t(main->width);
        data.height = uint16_t(main->height);
        data.pixelFormat = uint8_t(output.formatCode);
        data.mipCount = 1;
        // A result from an earlier Start that nobody grabbed is freed here, since overwriting the
        // entry would lose its pointer.
        auto previous = handle->results.find(uid);
        if (previous != handle->results.end() && previous->second.pixels != nullptr && cb.free != nullptr)
            cb.free(previous->second.pixels);
        handle->results[uid] = data;
        m_ComputedOutputs.fetch_add(1);
        // Called after the result is stored, so the callback can already grab this output.
        if (cb.outputCompleted != nullptr)
            cb.outputCompleted(handle, outputIndex);
    }
    return kOK;
}

int TestKit::End(Handle* handle, int)
{
    if (handle == nullptr)
        return kErrorState;
    const Callbacks& cb = handle->context->callbacks;
    for (auto& entry : handle->results)
        if (entry.second.pixels != nullptr && cb.free != nullptr)
            cb.free(entry.second.pixels);
    handle->results.clear();
    handle->wanted.clear();
    return kOK;
}

int TestKit::GrabOutput(Handle* handle, uint32_t uid, OutputData* output)
{
    if (handle == nullptr || output == nullptr)
        return kErrorState;
    auto found = handle->results.find(uid);
    if (found == handle->results.end())
        return kErrorUnknownUID;
    *output = found->second;
    // Removing the entry passes the pixels to the caller: End no longer frees them, and a second
    // grab of the same UID fails.
    handle->results.erase(found);
    return kOK;
}

// ---- linker

int TestKit::CreateLinkerContext(LinkerContext** context)
{
    if (context == nullptr)
        return kErrorState;
    *context = new LinkerContext;
    return kOK;
}

int TestKit::SetLinkerCallback(LinkerContext* context, LinkerCallback callback, void* userData)
{
    if (context == nullptr)
        return kErrorState;
    context->callback = callback;
    context->userData = userData;
    return kOK;
}

int TestKit::CreateLinkerHandle(LinkerHandle** handle, LinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kErrorState;
    *handle = new LinkerHandle;
    (*handle)->context = context;
    return kOK;
}

int TestKit::PushPackage(LinkerHandle* handle, const void* bytes, size_t size)
{
    if (handle == nullptr || handle->selecting)
        return kErrorState;
    // The whole package is parsed before the linker's graph is touched, so bad data leaves earlier
    // pushes as they were.
    std::vector<Graph> graphs;
    if (!ReadPackage(static_cast<const uint8_t*>(bytes), size, graphs))
        return kErrorBadData;
    m_PackagePushes.fetch_add(1);
    LinkedGraph& linked = handle->graph;
    auto taken = [&](uint32_t uid) {
        return std::any_of(linked.sources.begin(), linked.sources.end(), [&](const PushedOutput& o) { return o.uid == uid; }) ||
               std::any_of(linked.inputs.begin(), linked.inputs.end(), [&](const LinkedInput& i) { return i.uid == uid; });
    };
    // A UID already in the linker gets a new one, and the user hears of it.
    auto renumber = [&](int kind, uint32_t uid) {
        if (!taken(uid))
            return uid;
        const uint32_t fresh = handle->nextUID++;
        if (handle->context->callback != nullptr)
            handle->context->callback(handle->context->userData, kind, uid, fresh);
        return fresh;
    };
    std::vector<LinkedInput> inputs;
    std::vector<PushedOutput> outputs;
    std::map<uint32_t, uint32_t> inputNames;
    for (const Graph& g : graphs)
    {
        for (const Input& i : g.inputs)
        {
            LinkedInput input;
            input.uid = renumber(kRenumberedInput, i.uid);
            input.type = i.type;
            inputNames[i.uid] = input.uid;
            inputs.push_back(input);
        }
        for (const Output& o : g.outputs)
        {
            PushedOutput output;
            output.uid = renumber(kRenumberedOutput, o.uid);
            output.width = o.width;
            output.height = o.height;
            output.sourceInput = o.sourceInput;
            std::memcpy(output.color, o.color, 4);
            outputs.push_back(output);
        }
    }
    // Outputs still name their input by the package's UID. Without this step, an output of a
    // second package whose input was renumbered would read the first package's input of that old
    // UID.
    for (PushedOutput& o : outputs)
        if (o.sourceInput != 0)
            o.sourceInput = inputNames[o.sourceInput];
    linked.inputs.insert(linked.inputs.end(), inputs.begin(), inputs.end());
    linked.sources.insert(linked.sources.end(), outputs.begin(), outputs.end());
    return kOK;
}

int TestKit::ShuffleOutput(LinkerHandle* handle, uint32_t* newUID, int formatCode, int mipmaps, const ChannelRecord& record)
{
    if (handle == nullptr || newUID == nullptr || handle->selecting)
        return kErrorState;
    // The output is named by the source of its red channel (slot 0 or, for
    // alpha-first layouts, slot 1: the first entry whose channel is red).
    uint32_t source = 0;
    // With entries (A, channel 3) and (B, channel 0), B is the source. It sets the output's size
    // and decides in Link whether the output is kept. If no entry qualifies, the first entry's
    // source is used.
    for (const ChannelEntry& e : record.entries)
        if (e.sourceChannel == 0 && FindSource(handle->graph, e.sourceUID) != nullptr)
        {
            source = e.sourceUID;
            break;
        }
    if (source == 0)
        source = record.entries[0].sourceUID;
    if (FindSource(handle->graph, source) == nullptr)
        return kErrorUnknownUID;
    Shuffled shuffled;
    shuffled.uid = handle->nextUID++;
    shuffled.source = source;
    shuffled.formatCode = formatCode;
    shuffled.mipmaps = mipmaps;
    shuffled.record = record;
    handle->graph.outputs.push_back(shuffled);
    *newUID = shuffled.uid;
    return kOK;
}

int TestKit::FixInput(LinkerHandle* handle, uint32_t linkedUID, const int32_t values[4])
{
    if (handle == nullptr || values == nullptr)
        return kErrorState;
    for (LinkedInput& i : handle->graph.inputs)
        if (i.uid == linkedUID)
        {
            // Takes effect only for a later Link, which copies the mark into the linked bytes. The
            // UID is the one in the linker, after any renumbering.
            i.fixed = true;
            std::memcpy(i.fixedValues, values, sizeof(i.fixedValues));
            return kOK;
        }
    return kErrorUnknownUID;
}

int TestKit::StartSelection(LinkerHandle* handle)
{
    if (handle == nullptr)
        return kErrorState;
    handle->selecting = true;
    return kOK;
}

int TestKit::SelectOutput(LinkerHandle* handle, uint32_t uid)
{
    if (handle == nullptr || !handle->selecting)
        return kErrorState;
    // Selection goes by the UID of a pushed source, not by the one ShuffleOutput returned.
    // Selecting a source therefore keeps every shuffled output named after it.
    for (PushedOutput& o : handle->graph.sources)
        if (o.uid == uid)
        {
            o.selected = true;
            return kOK;
        }
    return kErrorUnknownUID;
}

int TestKit::Link(LinkerHandle* handle, const uint8_t** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr || !handle->selecting)
        return kErrorState;
    // Only the outputs are filtered. Sources and inputs all go along, because a kept output may
    // take channels from sources that were not selected.
    LinkedGraph result;
    result.sources = handle->graph.sources;
    result.inputs = handle->graph.inputs;
    for (const Shuffled& o : handle->graph.outputs)
    {
        const PushedOutput* source = FindSource(handle->graph, o.source);
        if (source != nullptr && source->selected)
            result.outputs.push_back(o);
    }
    // A link that would produce no output fails, and the caller's data and size stay untouched.
    if (result.outputs.empty())
        return kErrorState;
    WriteLinked(result, handle->linked);
    *data = handle->linked.data();
    *size = handle->linked.size();
    m_Links.fetch_add(1);
    return kOK;
}

void TestKit::DestroyLinkerHandle(LinkerHandle* handle) { delete handle; }
void TestKit::DestroyLinkerContext(LinkerContext* context) { delete context; }
} // namespace ProceduralKit
