// Linking batches of procedural materials with the kit's linker, and the
// generation cache that keeps the generated outputs of caching materials.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Player/AssetCache.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
// The material whose UIDs the linker renumbers now. Only one link runs at a
// time: batches and relinks both hold the system's linking lock.
ProceduralMaterial* g_LinkedMaterial = nullptr;

// Stands for an input that has no entry in the linked binary. PackSubstances writes it before each
// search, so an index left from an earlier link can't pass for a match.
constexpr uint32_t kMissingIndex = 0xFFFFFFFFu;

// For materials flagged kSubstanceFixedOutputSizeAndSeed, PackSubstances fixes these two inputs in
// the linker and then accepts that the linked binary no longer lists them.
bool IsFixedSpecialInput(const std::string& name) { return name == "$outputsize" || name == "$randomseed"; }

// Receives the linker's renumbering and writes it into g_LinkedMaterial. It matches on base UIDs
// and internal identifiers, which it leaves alone, and changes just the current UIDs, so a later
// link can start again from the base values.
void OnLinkerUIDChanged(void*, int kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = g_LinkedMaterial;
    if (material == nullptr)
        return;
    if (kind == ProceduralKit::kRenumberedOutput)
    {
        for (ProceduralTexture* t : material->GetOutputs())
        {
            if (t == nullptr)
                continue;
            // There is no break in this loop: one output can be a texture of its own and also the
            // alpha source of several others, so each texture is tested for both roles.
            if (t->GetSubstanceBaseTextureUID() == oldUID)
                t->SetSubstanceTextureUID(newUID);
            if (t->GetAlphaSourceBaseUID() == oldUID)
                t->SetAlphaSourceUID(newUID);
        }
    }
    else if (kind == ProceduralKit::kRenumberedInput)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldUID)
            {
                input.linkedIdentifier = newUID;
                break;
            }
    }
}

int FormatCodeOf(int textureFormat)
{
    switch (textureFormat)
    {
        case kTexFormatDXT1: return 1;
        case kTexFormatDXT5: return 17;
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4: return 7;
        case kTexFormatETC_RGB4: return 11;
        default: return 0;
    }
}

// PackSubstances returns nothing, so this flag is how a failure reaches its callers:
// LinkAndQueuePending doesn't queue a flagged material, and later batches skip it.
void FailAll(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* m : materials)
        m->AddSubstanceFlags(kSubstanceCannotGenerate);
}

// Fills the inputs' identifiers from the package alone, for materials whose
// identifiers were never stored. False when the linker cannot be set up.
bool IdentifyInputs(ProceduralKit::Kit& kit, ProceduralMaterial& m, const uint8_t* bytes, uint32_t size)
{
    // A context and handle of its own keep this trial link out of the batch's linker. No callback
    // is set on it, so it renumbers nothing in the material.
    ProceduralKit::LinkerContext* context = nullptr;
    ProceduralKit::LinkerHandle* handle = nullptr;
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    // The chain stops at the first kit call that fails. Both pointers start as null, so the
    // clean-up below destroys just what was created.
    bool ok = kit.CreateLinkerContext(&context) == 0 && kit.CreateLinkerHandle(&handle, context) == 0 &&
              kit.PushPackage(handle, bytes, size) == 0 && kit.StartSelection(handle) == 0 && kit.Link(handle, &linked, &linkedSize) == 0;
    if (ok)
    {
        ProceduralKit::Handle* engine = nullptr;
        SubstanceSystem* system = GetSubstanceSystem();
        // The result reports the linker calls alone: without a system or an engine handle, the
        // identifiers keep their old values. The lookup key is internalIndex, which must already
        // hold the input's position in the package.
        if (system != nullptr && kit.CreateHandle(&engine, system->GetKitContext(), linked, linkedSize) == 0)
        {
            for (SubstanceInput& input : m.GetInputs())
            {
                ProceduralKit::Description d;
                if (kit.GetInputDescription(engine, input.internalIndex, &d) == 0)
                    input.internalIdentifier = d.uid;
            }
            // The engine handle was made from the linked bytes, so it goes before the linker
            // handle that produced them.
            kit.ReleaseHandle(engine);
        }
    }
    if (handle != nullptr)
        kit.DestroyLinkerHandle(handle);
    if (context != nullptr)
        kit.DestroyLinkerContext(context);
    return ok;
}
} // namespace

// Describes each texture's four channels to the linker and stores the UID the kit returns for that
// layout. The package must be pushed and the current output and alpha UIDs set beforehand. It
// returns 0 or the first kit error; textures handled before the error already carry new UIDs, and
// the caller drops the whole material.
int ShuffleOutputs(ProceduralKit::LinkerHandle* handle, const std::vector<ProceduralTexture*>& outputs, std::vector<SubstanceInput>& inputs)
{
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    for (ProceduralTexture* t : outputs)
    {
        if (t == nullptr)
            continue;
        const uint32_t u = t->GetSubstanceTextureUID();
        // PackSubstances selects outputs by this UID, after the current UID has been replaced by
        // the shuffled one below.
        t->SetPreLinkUID(u);
        ProceduralKit::ChannelRecord record;
        ProceduralKit::ChannelEntry entries[4];
        const int usage = t->GetUsageMode();
        // Usage 3 fills the first three entries from channel 1 of the output and the last from
        // channel 0. Usage 4 keeps the channel order, and its entry 1 alone has the factors 1, 0
        // where the others have 0, 1.
        if (usage == 3)
        {
            record.levels = 1;
            entries[0] = entries[1] = entries[2] = {u, 1, 1.0f, 0.0f};
            entries[3] = {u, 0, 0.0f, 1.0f};
        }
        else if (usage == 4)
        {
            record.levels = 1;
            entries[0] = {u, 0, 0.0f, 1.0f};
            entries[1] = {u, 1, 1.0f, 0.0f};
            entries[2] = {u, 2, 0.0f, 1.0f};
            entries[3] = {u, 3, 0.0f, 1.0f};
        }
        else
        {
            record.levels = 0;
            // The alpha channel comes from another output only when a source is set and its UID is
            // known; otherwise the texture supplies its own. With u = 0x10, a grayscale source
            // 0x20 gives entry 3 as {0x20, 0}, a colour source gives {0x20, 3}, and no source
            // gives {0x10, ...}.
            const uint32_t a = (t->GetAlphaSource() != 0 && t->GetAlphaSourceUID() != 0) ? t->GetAlphaSourceUID() : u;
            entries[0] = {u, 0, 0.0f, 0.0f};
            entries[1] = {u, 1, 0.0f, 0.0f};
            entries[2] = {u, 2, 0.0f, 0.0f};
            entries[3] = {a, t->GetAlphaSourceIsGrayscale() ? 0 : 3, 0.0f, 0.0f};
        }
        // Alpha-first layouts take the alpha entry into slot 0.
        const bool alphaFirst = t->GetTextureFormat() == kTexFormatARGB32;
        // For alpha-first textures the entries rotate by one: entry 3 goes to slot 0, and entries
        // 0, 1 and 2 go to slots 1, 2 and 3.
        for (int c = 0; c < 4; ++c)
            record.entries[alphaFirst ? (c + 1) % 4 : c] = entries[c];
        uint32_t newUID = 0;
        const int result = kit.ShuffleOutput(handle, &newUID, FormatCodeOf(t->GetTextureFormat()), t->GetMipmaps(), record);
        if (result != 0)
            return result;
        t->SetSubstanceTextureUID(newUID);
        // An input that alters the alpha source alters this texture too, so the texture joins that
        // input's set. Base UIDs are used because the current ones change with each link;
        // inserting the same UID again at a relink has no effect.
        if (t->GetAlphaSource() != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(t->GetAlphaSourceBaseUID()) != 0)
                    input.alteredTexturesUID.insert(t->GetSubstanceBaseTextureUID());
    }
    return 0;
}

// Links the batch into one binary, makes one engine handle from it and shares both among the
// materials through a counted SubstanceLinkedData. The caller must hold the linking lock. A
// material that fails on its own is flagged and left out while the rest go on; a failure of a
// shared step flags all that were still packed. The batch vector itself isn't changed.
void PackSubstances(std::vector<ProceduralMaterial*>& batch)
{
    if (batch.empty())
        return;
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    ProceduralKit::LinkerContext* context = nullptr;
    ProceduralKit::LinkerHandle* handle = nullptr;
    // Copes with a half-built linker, since each pointer is tested, and takes the handle down
    // before the context it was created in.
    auto destroyLinker = [&] {
        if (handle != nullptr)
            kit.DestroyLinkerHandle(handle);
        if (context != nullptr)
            kit.DestroyLinkerContext(context);
        handle = nullptr;
        context = nullptr;
    };
    // A batch always starts from clean package bookkeeping, even when an
    // earlier one stopped before resetting it.
    for (ProceduralMaterial* m : batch)
        if (SubstanceArchive* package = m->GetSubstancePackage())
            package->ResetBatchBookkeeping();
    if (kit.CreateLinkerContext(&context) != 0 || kit.SetLinkerCallback(context, &OnLinkerUIDChanged, nullptr) != 0 ||
        kit.CreateLinkerHandle(&handle, context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        FailAll(batch);
        destroyLinker();
        return;
    }
    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* m : batch)
    {
        // A material that failed earlier isn't tried again, because nothing here clears the flag.
        if ((m->GetSubstanceFlags() & kSubstanceCannotGenerate) != 0)
            continue;
        SubstanceArchive* package = m->GetSubstancePackage();
        // A baked material without its package has nothing to link.
        if (package == nullptr || package->GetBufferSize() == 0)
        {
            m->AddSubstanceFlags(kSubstanceCannotGenerate);
            continue;
        }
        const uint8_t* bytes = package->GetBufferData();
        const uint32_t size = package->GetBufferSize();
        // The callback writes to this material, so it must be set before the push and the shuffle
        // below.
        g_LinkedMaterial = m;
        // Each link starts from the stored base UIDs. The current ones may still be the numbers of
        // a previous link, which mean nothing to this new linker.
        for (ProceduralTexture* t : m->GetOutputs())
            if (t != nullptr)
                t->SetSubstanceTextureUID(t->GetSubstanceBaseTextureUID());
        std::vector<SubstanceInput>& inputs = m->GetInputs();
        // The first input stands for all of them: a zero identifier there means that the
        // identifiers have to be read from the package once. Later links find them filled and skip
        // the extra link.
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 && !IdentifyInputs(kit, *m, bytes, size))
        {
            ErrorStringObject("Failed to initialize substance linker", m->GetInstanceID());
            m->AddSubstanceFlags(kSubstanceCannotGenerate);
            continue;
        }
        // These defaults and the alpha UIDs below must be in place before the package is pushed,
        // because the callback may replace them; set afterwards, they would wipe out the linker's
        // renumbering.
        for (SubstanceInput& input : inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* t : m->GetOutputs())
            if (t != nullptr)
                t->SetAlphaSourceUID(t->GetAlphaSourceBaseUID());
        // Materials with different graphs share one push of their package, while a repeated graph
        // needs another. If A uses "wood", B "stone" and C "wood", all from one package, A pushes
        // it, B finds it pushed under a new name and reuses it, and C finds "wood" taken and
        // pushes again.
        std::set<std::string>& names = package->GetBatchGraphNames();
        if (!package->IsPushed() || names.count(m->GetPrototypeName()) != 0)
        {
            if (kit.PushPackage(handle, bytes, size) != 0)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", m->GetInstanceID());
                m->AddSubstanceFlags(kSubstanceCannotGenerate);
                continue;
            }
            package->SetPushed(true);
        }
        names.insert(m->GetPrototypeName());
        const int code = ShuffleOutputs(handle, m->GetOutputs(), inputs);
        if (code != 0)
        {
            ErrorString(FormatString("Failed to pack substance (ShuffleOutputs, %d)", code));
            m->AddSubstanceFlags(kSubstanceCannotGenerate);
            continue;
        }
        // Fixing goes by the linked identifier, so it has to follow the push, which may have
        // renumbered it. All four components are converted, whatever the input's type. If the kit
        // refuses an input, the remaining ones are left unfixed but the material stays in the
        // batch.
        if ((m->GetSubstanceFlags() & kSubstanceFixedOutputSizeAndSeed) != 0)
            for (SubstanceInput& input : inputs)
            {
                if (!IsFixedSpecialInput(input.name))
                    continue;
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = FloatToIntSaturated(input.value.scalar[c], 0);
                if (kit.FixInput(handle, input.linkedIdentifier, values) != 0)
                    break;
            }
        packed.push_back(m);
    }
    // The pushed state and graph names describe this linker handle alone. Each exit from here on
    // clears them, or the next batch would take a package for pushed that its own linker has never
    // seen.
    auto resetBookkeeping = [&] {
        for (ProceduralMaterial* m : batch)
            if (SubstanceArchive* package = m->GetSubstancePackage())
                package->ResetBatchBookkeeping();
    };
    if (packed.empty())
    {
        resetBookkeeping();
        destroyLinker();
        return;
    }
    if (kit.StartSelection(handle) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        FailAll(packed);
        resetBookkeeping();
        destroyLinker();
        return;
    }
    // Walking backwards lets a failed material be erased without moving the ones still to be
    // visited. With three materials i takes 2, 1 and 0, and the test before the decrement keeps
    // the unsigned index from wrapping. After the erase the inner loop must stop, since the
    // material is out.
    for (size_t i = packed.size(); i-- > 0;)
    {
        ProceduralMaterial* m = packed[i];
        for (ProceduralTexture* t : m->GetOutputs())
        {
            const int code = t != nullptr ? kit.SelectOutput(handle, t->GetPreLinkUID()) : 0;
            if (code != 0)
            {
                ErrorString(FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", code));
                m->AddSubstanceFlags(kSubstanceCannotGenerate);
                packed.erase(packed.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    }
    if (packed.empty())
    {
        resetBookkeeping();
        destroyLinker();
        return;
    }
    SubstanceLinkedData* record = TEVLO_NEW(SubstanceLinkedData, kMemSubstance)();
    ProceduralMaterial* first = packed.front();
    SubstanceArchive* firstPackage = first->GetSubstancePackage();
    // The package can keep the linked bytes only for a material that was linked by itself. A
    // binary shared by several materials belongs to the record instead.
    const bool alone = packed.size() == 1 && (first->GetSubstanceFlags() & kSubstancePackageOwnsLinkedData) != 0;
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (!(alone && firstPackage->IsPackageLinked(first->GetPrototypeName())))
    {
        if (kit.Link(handle, &linked, &linkedSize) != 0)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
            FailAll(packed);
            TEVLO_DELETE(record, kMemSubstance);
            resetBookkeeping();
            destroyLinker();
            return;
        }
    }
    // Tells whether the record needs bytes of its own. It stays true for shared batches and when
    // the package couldn't save the data, so a failed save costs a warning and a copy but not the
    // material.
    bool ownCopy = true;
    if (alone)
    {
        if (firstPackage->IsPackageLinked(first->GetPrototypeName()))
        {
            record->data = firstPackage->GetLinkedBinaryData(first->GetPrototypeName());
            record->packageOwnsData = true;
            ownCopy = false;
        }
        else if (firstPackage->SaveLinkedBinaryData(first->GetPrototypeName(), linked, linkedSize))
        {
            record->data = firstPackage->GetLinkedBinaryData(first->GetPrototypeName());
            record->packageOwnsData = true;
            ownCopy = false;
        }
        else
            WarningString(FormatString("Failed to save SBSBIN data for material %s", first->GetName()));
    }
    if (ownCopy)
    {
        // At least one byte is requested, so a null result can only mean that memory ran out, even
        // for an empty binary.
        record->data = static_cast<uint8_t*>(AllocateWithLabel(std::max<size_t>(linkedSize, 1), 32, kMemSubstance,
                                                               kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (record->data == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            FailAll(packed);
            TEVLO_DELETE(record, kMemSubstance);
            resetBookkeeping();
            destroyLinker();
            return;
        }
        if (linkedSize > 0)
            std::memcpy(record->data, linked, linkedSize);
    }
    // From here on nothing reads the linker's buffer: the record holds a copy or points to the
    // package's data. That is why the linker can go before the engine handle is made.
    resetBookkeeping();
    destroyLinker();
    SubstanceSystem* system = GetSubstanceSystem();
    if (kit.CreateHandle(&record->handle, system != nullptr ? system->GetKitContext() : nullptr, record->data, linkedSize) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        FailAll(packed);
        // Bytes held by the package must stay, as the package still refers to them; only the
        // record's own copy is freed.
        if (!record->packageOwnsData)
            TEVLO_FREE(kMemSubstance, record->data);
        TEVLO_DELETE(record, kMemSubstance);
        return;
    }
    for (ProceduralMaterial* m : packed)
    {
        bool missing = false;
        for (SubstanceInput& input : m->GetInputs())
        {
            input.internalIndex = kMissingIndex;
            ProceduralKit::Description d;
            // Positions in the linked binary differ from those in the package, so each input is
            // found again by its linked identifier. The scan ends when the kit reports an error
            // for an index past the last input.
            for (uint32_t index = 0; kit.GetInputDescription(record->handle, index, &d) == 0; ++index)
                if (d.uid == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            // A missing input is fatal unless it was fixed on purpose: "$randomseed" may be absent
            // for a flagged material, but any other absent name fails it.
            if (input.internalIndex == kMissingIndex &&
                !((m->GetSubstanceFlags() & kSubstanceFixedOutputSizeAndSeed) != 0 && IsFixedSpecialInput(input.name)))
                missing = true;
        }
        if (missing)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", m->GetInstanceID());
            m->AddSubstanceFlags(kSubstanceCannotGenerate);
            continue;
        }
        // One count per material that takes the record. Materials that failed above never get the
        // pointer, so they must not be counted.
        record->userCount.fetch_add(1);
        m->SetLinkedData(record);
    }
    // When each material failed the input check, nobody holds the record, so it is taken apart
    // here: first the handle, then the bytes it was made from, then the record.
    if (record->userCount.load() == 0)
    {
        kit.ReleaseHandle(record->handle);
        if (!record->packageOwnsData)
            TEVLO_FREE(kMemSubstance, record->data);
        TEVLO_DELETE(record, kMemSubstance);
    }
}

// ---- the generation cache

std::string GetSubstanceCacheEntryName(const SubstanceHash128& hash)
{
    // Each byte in decimal without separators: the name existing caches
    // were written under.
    std::string name;
    // Room for the longest byte, "255", and its terminator. The bytes 0, 17 and 255 add "017255"
    // to the name.
    char digits[4];
    for (uint8_t b : hash.bytes)
    {
        std::snprintf(digits, sizeof(digits), "%d", int(b));
        name += digits;
    }
    return name;
}

namespace
{
// Built from the base UID, which linking doesn't touch, so the same output finds its file again
// after a relink. Base UID 42 gives "42.cache".
std::string CacheFileName(const ProceduralTexture& t) { return FormatString("%u.cache", t.GetSubstanceBaseTextureUID()); }

int32_t NowSeconds() { return GetAssetCacheTime(); }

void RemoveName(std::vector<std::string>& names, const std::string& name)
{
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        names.erase(found);
}

// The pixel byte count of an output's description in its texture's format.
uint64_t CachedPixelBytes(const SubstanceOutputData& data, int textureFormat)
{
    // A mip count of 0 stands for the full chain, which is 9 levels for 256 x 256. An empty image
    // yields the overflow value, so callers need just one test to reject both.
    const int mips = data.mipCount != 0 ? data.mipCount : CalculateMipMapCount3(data.width, data.height, 1);
    if (data.width == 0 || data.height == 0)
        return kImageSizeOverflow;
    return CalculateMipLevelsSize(data.width, data.height, textureFormat, mips);
}
} // namespace

// The folder follows from the material's hash, so another hash leads to another entry. Both
// callers take an empty path to mean that no cache can be used.
std::string ProceduralMaterial::GetCacheFolder() const
{
    return GetCachingManager().GetCurrentCache().GetEntryPath(GetSubstanceCacheEntryName(m_Hash), true);
}

// Reads one output: header, a 4-byte pixel count, then the pixels. The path is filled in before
// anything can fail, because the caller deletes that file on failure. On success the loaded map
// holds a pixel buffer that its receiver must free; on failure the map has no entry for this
// output.
bool ProceduralMaterial::ReadCacheFile(std::string& path, std::map<ProceduralTexture*, SubstanceOutputData>& loaded, const std::string& folder,
                                       ProceduralTexture& output)
{
    path = folder + "/" + CacheFileName(output);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    SubstanceOutputData& entry = loaded[&output];
    uint8_t header[kOutputDataFileHeaderSize];
    uint32_t s = 0;
    bool ok = std::fread(header, 1, sizeof(header), file) == sizeof(header) && std::fread(&s, 1, 4, file) == 4;
    if (ok)
    {
        ReadOutputDataHeader(header, entry);
        // The stored count is trusted only when it is what the header
        // describes and the file holds that many bytes.
        const uint64_t expected = CachedPixelBytes(entry, output.GetTextureFormat());
        // The length is tested against 16 before the subtraction, which would otherwise wrap for
        // short files and for the -1 of a failed ftell. For 4096 pixel bytes a file of 4112 bytes
        // passes and one of 4111 fails.
        ok = expected != kImageSizeOverflow && uint64_t(s) == expected && length >= 16 && uint64_t(length) - 16 >= s;
    }
    if (ok)
    {
        entry.pixels = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(s > 0 ? s : 1, 16));
        ok = entry.pixels != nullptr && std::fread(entry.pixels, 1, s, file) == s;
    }
    std::fclose(file);
    if (!ok)
    {
        // A short read arrives here with the buffer already allocated, so it is released before
        // the entry that points to it disappears.
        if (entry.pixels != nullptr)
            SubstanceSystem::OnFree(entry.pixels);
        loaded.erase(&output);
    }
    return ok;
}

// Returns true only if each output came from the cache. A partial hit returns false but still
// reports the loaded outputs in cachedOutputs and hands their pixels over. Materials whose inputs
// changed since loading are refused, since the stored pixels belong to the loaded values.
bool ProceduralMaterial::ReadFromCache(std::set<uint32_t>& cachedOutputs)
{
    if ((m_LoadingBehavior != kSubstanceCache && m_LoadingBehavior != kSubstanceDoNothingAndCache) ||
        (GetSubstanceFlags() & kSubstanceInputsChangedSinceLoad) != 0)
        return false;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return false;
    std::vector<std::string> names;
    int32_t time = 0;
    if (!Cache::ReadInfoFile(folder, &time, &names) || names.empty())
        return false;
    bool ok = true;
    std::map<ProceduralTexture*, SubstanceOutputData> loaded;
    for (ProceduralTexture* t : m_Outputs)
    {
        if (t == nullptr)
            continue;
        std::string path;
        if (ReadCacheFile(path, loaded, folder, *t))
            cachedOutputs.insert(t->GetSubstanceBaseTextureUID());
        else
        {
            // A file that can't be read is removed along with its name, so the info file written
            // below lists no output that has just failed.
            DeleteFileOrDirectory(path);
            RemoveName(names, CacheFileName(*t));
            ok = false;
        }
    }
    // The system takes over the pixel buffers with the map. Without a system nobody else would
    // free them.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetCachedOutputs(loaded);
    else
        for (auto& entry : loaded)
            SubstanceSystem::OnFree(entry.second.pixels);
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    const int32_t now = NowSeconds();
    Cache::WriteInfoFile(folder, names, now);
    GetCachingManager().GetCurrentCache().TouchEntry(folder, now);
    return ok;
}

// Writes the layout that ReadCacheFile expects. As there, the path is set first so that the caller
// can delete a partly written file. An existing file is kept if the texture already has generated
// pixels.
bool ProceduralMaterial::WriteCacheFile(std::string& path, const std::string& folder, ProceduralTexture& output, const SubstanceOutputData& data)
{
    path = folder + "/" + CacheFileName(output);
    if (FileExists(path) && output.HasGeneratedPixels())
        return true;
    const uint64_t s = CachedPixelBytes(data, output.GetTextureFormat());
    // The limit keeps both the stored count and the count plus 16 within 32 bits: 4294967279 bytes
    // is the largest size accepted.
    if (s == kImageSizeOverflow || s > UINT32_MAX - 16 || data.pixels == nullptr)
        return false;
    if (!GetCachingManager().GetCurrentCache().FreeSpace(uint32_t(s + 16)))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    uint8_t header[kOutputDataFileHeaderSize];
    WriteOutputDataHeader(data, header);
    const uint32_t count = uint32_t(s);
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    // The call stands before "&& ok" so that it runs even after an earlier failure; for fclose
    // this means the file is always closed. Its result counts too, because buffered bytes may fail
    // to reach the disk only then.
    ok = std::fwrite(&count, 1, 4, file) == 4 && ok;
    ok = std::fwrite(data.pixels, 1, count, file) == count && ok;
    ok = std::fclose(file) == 0 && ok;
    ExcludePathFromBackup(path);
    return ok;
}

// Stores the outputs that were generated rather than read from the cache. Once something is
// stored, kSubstanceCached makes later calls return at once.
void ProceduralMaterial::WriteToCache(const std::map<ProceduralTexture*, SubstanceOutputData>& outputs, const std::set<uint32_t>& cached)
{
    if ((m_LoadingBehavior != kSubstanceCache && m_LoadingBehavior != kSubstanceDoNothingAndCache) ||
        (GetSubstanceFlags() & (kSubstanceCached | kSubstanceInputsChangedSinceLoad)) != 0)
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> names;
    int32_t time = 0;
    // Names already listed are kept, so outputs that came from the cache stay in the entry
    // although the loop skips them.
    Cache::ReadInfoFile(folder, &time, &names);
    for (const auto& entry : outputs)
    {
        ProceduralTexture* t = entry.first;
        if (t == nullptr || cached.count(t->GetSubstanceBaseTextureUID()) != 0)
            continue;
        std::string path;
        const std::string name = CacheFileName(*t);
        if (WriteCacheFile(path, folder, *t, entry.second))
        {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        else
        {
            DeleteFileOrDirectory(path);
            RemoveName(names, name);
        }
    }
    // With no file left to list, the folder itself is removed and the material stays unflagged, so
    // a later call can try again.
    if (!names.empty())
    {
        Cache::UpdateTimestamp(folder, names);
        AddSubstanceFlags(kSubstanceCached);
    }
    else
        DeleteFileOrDirectory(folder);
}
