/*
 * Keeps the stored state of a procedural material, turns its references into live objects and
 * decides when its textures are generated. After loading, ResolveReferences fills m_Package,
 * m_TextureInputs and m_Outputs, and the material is queued on the SubstanceSystem if its loading
 * behavior asks for it. Input values are written at once by SetInputValue or handed to the system
 * by QueueInputValue, and flags on each input record what the engine still has to receive. One
 * lock, from GetProceduralInputLock, guards the input records across threads. A clone shares its
 * source's textures until its first rebuild.
 */
#include "Runtime/Substance/ProceduralMaterial.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// The set of altered outputs is stored as a sorted array under the type
// name "set".
template<>
struct SerializeTraits<std::set<uint32_t>>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "set"; }
    template<class TransferFunction>
    static void Transfer(std::set<uint32_t>& data, TransferFunction& transfer)
    {
        std::vector<uint32_t> values(data.begin(), data.end());
        transfer.TransferVector(values);
        // Building a new set from the array restores the order and drops duplicates, even if the
        // stored data has neither property.
        if (transfer.IsReading())
            data = std::set<uint32_t>(values.begin(), values.end());
    }
};

// One lock serves the inputs of all materials, so holding it long stalls the others too. As a
// function-local static it is created on first use, which C++ makes thread-safe.
Mutex& GetProceduralInputLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

// Returns how many of the four scalars an input kind uses, and 0 for kinds without scalars, such
// as images. ApplyInputValueLocked relies on that 0 to skip its per-component work.
int SubstanceComponentCount(int32_t internalType)
{
    // Kinds 0 to 3 are the float kinds with one to four components, so kind 2 has 3.
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == kSubstanceInteger1)
        return 1;
    // The subtraction fits only while these constants are consecutive and start at 8, giving 2, 3
    // and 4.
    if (internalType >= kSubstanceInteger2 && internalType <= kSubstanceInteger4)
        return internalType - 6;
    return 0;
}

bool IsSubstanceIntegerKind(int32_t internalType)
{
    return internalType == kSubstanceInteger1 || (internalType >= kSubstanceInteger2 && internalType <= kSubstanceInteger4);
}

// Packs the description into a fixed layout: four zero bytes, width at 4, height at 6, then four
// single bytes from 8 on. Sizes are copied in the machine's byte order, and the pixel pointer is
// not stored. Any change here must be mirrored in ReadOutputDataHeader.
void WriteOutputDataHeader(const SubstanceOutputData& data, uint8_t out[kOutputDataFileHeaderSize])
{
    std::memset(out, 0, kOutputDataFileHeaderSize);
    std::memcpy(out + 4, &data.width, 2);
    std::memcpy(out + 6, &data.height, 2);
    out[8] = data.pixelFormat;
    out[9] = data.channelOrder;
    out[10] = data.mipCount;
    out[11] = data.unused;
}

// The pixel pointer is set to null because the header carries none; the caller has to supply it.
void ReadOutputDataHeader(const uint8_t in[kOutputDataFileHeaderSize], SubstanceOutputData& data)
{
    data.pixels = nullptr;
    std::memcpy(&data.width, in + 4, 2);
    std::memcpy(&data.height, in + 6, 2);
    data.pixelFormat = in[8];
    data.channelOrder = in[9];
    data.mipCount = in[10];
    data.unused = in[11];
}

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // A loaded material has no engine handle that has seen its values, so each input is marked to
    // be sent again. A stored HintAlways flag is dropped.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        flags = (flags & ~uint32_t(kSubstanceInputHintAlways | kSubstanceInputResend)) | kSubstanceInputResend;
}

// Transfers the hash as sixteen separately named bytes, so the names and their order are part of
// the stored layout.
template<class TransferFunction>
void SubstanceHash128::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
                                           "bytes[6]", "bytes[7]", "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                           "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(bytes[i], kNames[i]);
}

// Records the system's load batch counter at creation; without a system m_BatchTag keeps its
// default.
ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_BatchTag = system->GetLoadBatchCounter();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The object creation lock must be held on entry: it is given up for the duration of
        // RemoveMaterial and taken back before the rest is torn down. The material leaves the
        // system first, while its handle and outputs still exist.
        Object::UnlockObjectCreation();
        system->RemoveMaterial(this);
        Object::LockObjectCreation();
    }
    ReleaseSubstanceHandle();
    // Outputs that outlive the material must not point at it.
    for (ProceduralTexture* t : m_Outputs)
        if (t != nullptr && t->GetSubstanceMaterial() == this)
            t->ForgetSubstanceMaterial();
    for (SubstanceTextureInput& slot : m_TextureInputs)
    {
        delete slot.desc;
        delete slot.image;
        if (slot.buffer != nullptr)
            TEVLO_FREE(kMemSubstance, slot.buffer);
    }
    m_TextureInputs.clear();
}

// Removes the entry instead of nulling it, so later outputs move down and m_Outputs no longer
// lines up with m_Textures by index.
void ProceduralMaterial::ForgetOutput(ProceduralTexture* texture)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), texture), m_Outputs.end());
}

// Returns null if no object of this class could be produced. Reset runs before AwakeFromLoad,
// which reads the fields.
ProceduralMaterial* ProceduralMaterial::CreateInstance(int awakeMode, MemoryLabel label)
{
    Object* made = Object::Produce(kClassID, 0, label, kCreateObjectDefault);
    auto* material = dynamic_cast<ProceduralMaterial*>(made);
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->AwakeFromLoad(awakeMode);
    return material;
}

// Null as long as the material is not linked; StartComputation then returns without computing.
ProceduralKit::Handle* ProceduralMaterial::GetSubstanceHandle() const
{
    SubstanceLinkedData* data = m_LinkedData;
    return data != nullptr ? data->handle : nullptr;
}

// Takes no lock: callers hold the input lock, and the returned pointer is valid only while the
// list is not resized.
SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

std::vector<SubstanceInput> ProceduralMaterial::CopyInputs() const
{
    // The returned copy is built before the lock is released, so the caller gets a consistent
    // list.
    Mutex::AutoLock lock(GetProceduralInputLock());
    return m_Inputs;
}

namespace
{
// Finds the object by ID, with the lookup meant for any thread when threaded is set. The class
// check makes the static_cast valid: an ID that leads to another class gives null, as does ID 0.
template<class T>
T* ResolveAs(int instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = threaded ? FindOrLoadObjectFromAnyThread(instanceID) : InstanceIDToObject(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// Must accept the same names as the test in ProceduralComputation.cpp, which skips these inputs
// while SetInputValue has not yet ended the fixed mode.
bool IsFixedSpecialInput(const std::string& name) { return name == "$outputsize" || name == "$randomseed"; }
} // namespace

// Turns stored references into raw pointers and clears those that lead nowhere. A material without
// textures, with a missing output, or without its package unless it is baked and kept, is marked
// as unable to generate.
void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_Textures.empty())
    {
        AddSubstanceFlags(kSubstanceCannotGenerate);
        return;
    }
    m_Package = ResolveAs<SubstanceArchive>(m_SubstancePackage.GetInstanceID(), threaded);
    if (m_Package == nullptr)
        m_SubstancePackage = PPtr<SubstanceArchive>();
    if (m_Package == nullptr && m_LoadingBehavior != kSubstanceBakeAndKeep)
    {
        AddSubstanceFlags(kSubstanceCannotGenerate);
        return;
    }
    // Image slots follow the order of the image inputs, and ApplyInputs and ApplyTextureInput
    // count the same way. Existing slots are reused when this runs again, so only missing ones are
    // created.
    size_t k = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceImage)
            continue;
        if (m_TextureInputs.size() < k + 1)
        {
            SubstanceTextureInput slot;
            slot.desc = new SubstanceInputImageDesc();
            m_TextureInputs.push_back(slot);
        }
        Texture2D* texture = ResolveAs<Texture2D>(input.value.texture.GetInstanceID(), threaded);
        if (texture == nullptr)
            input.value.texture = PPtr<Texture2D>();
        m_TextureInputs[k].texture = texture;
        ++k;
    }
    m_Outputs.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        // One missing texture ends the loop. On a first resolution of three textures with the
        // second missing, m_Outputs is left with the first alone, and the third is never tied to
        // this material.
        ProceduralTexture* texture = ResolveAs<ProceduralTexture>(m_Textures[i].GetInstanceID(), threaded);
        m_Outputs[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            AddSubstanceFlags(kSubstanceCannotGenerate);
            // Null entries never survive resolution.
            m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), nullptr), m_Outputs.end());
            return;
        }
        texture->SetSubstanceMaterial(this);
    }
}

// An output may take its alpha from another output, which is stored as a type. This looks up the
// first output of that type and keeps its base UID; outputs that already have a UID are left as
// they are. Needs m_Outputs, so it runs after ResolveReferences.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralTexture* t : m_Outputs)
    {
        if (t == nullptr || t->GetAlphaSource() == 0 || t->GetAlphaSourceBaseUID() != 0)
            continue;
        for (ProceduralTexture* u : m_Outputs)
            if (u != nullptr && u->GetType() == t->GetAlphaSource())
            {
                t->SetAlphaSourceBaseUID(u->GetSubstanceBaseTextureUID());
                break;
            }
    }
}

void ProceduralMaterial::AwakeFromLoad(int awakeMode)
{
    Material::AwakeFromLoad(awakeMode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With this bit set, resolving and queueing are skipped here; AwakeOnLoadingThread does the
    // same resolution with thread-aware lookups.
    if ((awakeMode & 2) == 0)
    {
        ResolveReferences(false);
        ResolveAlphaSources();
        // With the two DoNothing behaviors loading alone queues nothing; generation then waits for
        // a rebuild.
        if (m_LoadingBehavior != kSubstanceDoNothing && m_LoadingBehavior != kSubstanceDoNothingAndCache && system != nullptr)
        {
            // A baked material without its package keeps its loaded pixels:
            // there is nothing to link.
            if (m_Package == nullptr && m_LoadingBehavior == kSubstanceBakeAndKeep)
                ;
            else
                system->QueueSubstance(this);
        }
    }
    if (system != nullptr)
        system->RegisterAnimated(this);
}

// Loading-thread counterpart of the first part of AwakeFromLoad. It queues for linking, and only
// with the Generate and Cache behaviors.
void ProceduralMaterial::AwakeOnLoadingThread()
{
    ResolveReferences(true);
    ResolveAlphaSources();
    if (m_LoadingBehavior == kSubstanceGenerate || m_LoadingBehavior == kSubstanceCache)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueForLinking(this);
}

// Brings a value into the input's legal form, stores it if it differs and sets the Changed flag
// that the next computation consumes. The caller must hold the input lock. Values are corrected in
// a copy first, so the comparison sees what would really be stored.
void ProceduralMaterial::ApplyInputValueLocked(SubstanceInput& input, const SubstanceValue& given)
{
    SubstanceValue v = given;
    bool changed = false;
    if (input.type == 7 && !input.enumValues.empty())
    {
        const int32_t e = FloatToIntSaturated(v.scalar[0], 0);
        const bool known = std::any_of(input.enumValues.begin(), input.enumValues.end(),
                                       [e](const SubstanceEnumItem& item) { return item.value == e; });
        // A value outside the list falls back to the first entry: with entries 10, 20 and 30, a
        // given 15 is stored as 10.
        if (!known)
            v.scalar[0] = float(input.enumValues.front().value);
    }
    else
    {
        const int n = SubstanceComponentCount(input.internalType);
        const bool integer = IsSubstanceIntegerKind(input.internalType);
        for (int c = 0; c < n; ++c)
        {
            float& s = v.scalar[c];
            if (integer)
            {
                // Rounds before clamping: with limits 0 and 5, 2.6 becomes 3, while 7.2 becomes 7
                // and then 5. The result goes back as a float, the form in which all scalars are
                // kept.
                int32_t r = FloatToIntSaturated(s + 0.5f, 0);
                if ((input.flags & kSubstanceInputClamp) != 0)
                {
                    const int32_t lo = FloatToIntSaturated(input.minimum, 0);
                    const int32_t hi = FloatToIntSaturated(input.maximum, 0);
                    r = r < lo ? lo : std::min(r, hi);
                }
                s = float(r);
            }
            else if ((input.flags & kSubstanceInputClamp) != 0)
            {
                if (s < input.minimum)
                    s = input.minimum;
                else if (s > input.maximum)
                    s = input.maximum;
            }
        }
    }
    if (input.type == 8)
    {
        if (input.value.texture != v.texture)
            input.value.texture = v.texture;
        // Image inputs are marked even when the same texture is assigned again, so a repeated
        // assignment has its pixels sent once more.
        input.flags |= kSubstanceInputChanged;
        changed = true;
    }
    else
    {
        // Only the components in use are compared and copied: 12 bytes for a three-component
        // input, 4 for an enum. Differences in unused scalars do not cause a recomputation.
        const size_t bytes = size_t(input.type == 7 && !input.enumValues.empty() ? 1 : SubstanceComponentCount(input.internalType)) * 4;
        if (bytes > 0 && std::memcmp(input.value.scalar, v.scalar, bytes) != 0)
        {
            std::memcpy(input.value.scalar, v.scalar, bytes);
            input.flags |= kSubstanceInputChanged;
            changed = true;
        }
    }
    // Only the two behaviors that use the cache track whether inputs moved away from their loaded
    // values.
    if (changed && (m_LoadingBehavior == kSubstanceCache || m_LoadingBehavior == kSubstanceDoNothingAndCache))
        AddSubstanceFlags(kSubstanceInputsChangedSinceLoad);
}

// Writes the value immediately, without queueing a rebuild. An unknown name is ignored.
void ProceduralMaterial::SetInputValue(const std::string& name, const SubstanceValue& value)
{
    Mutex::AutoLock lock(GetProceduralInputLock());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
        return;
    ApplyInputValueLocked(*input, value);
    // Writing the output size or seed ends the fixed mode even if the value is the same. The
    // handle is released as well, since it was linked under that mode.
    if ((GetSubstanceFlags() & kSubstanceFixedOutputSizeAndSeed) != 0 && IsFixedSpecialInput(name))
    {
        ClearSubstanceFlags(kSubstanceFixedOutputSizeAndSeed);
        // Linking takes the system's linking lock, which other threads hold
        // while they take system locks that lead back here: the link itself
        // runs on the generation thread before the next computation (or in
        // the next batch, for a material that is not linked).
        const bool linked = m_LinkedData != nullptr;
        ReleaseSubstanceHandle();
        m_RelinkRequested.store(true);
        if (!linked)
            m_RelinkRequested.store(false);
    }
}

// Checks the name and passes the value to the system without touching the input record. Unknown
// names are dropped silently, and without a system nothing happens.
void ProceduralMaterial::QueueInputValue(const std::string& name, float x, float y, float z, float w)
{
    // Held for the whole hand-over, so no other thread writes the input
    // records meanwhile. Queueing takes only the queue, parked and pending
    // locks, none of which is held while this one is taken, so the order
    // cannot invert.
    Mutex::AutoLock lock(GetProceduralInputLock());
    if (FindInput(name) == nullptr)
        return;
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueInput(this, std::string(name), value);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    const float last = m_LastAnimationTime;
    // A time before the last update also triggers, otherwise a restarted clock would freeze the
    // animation until it caught up.
    if (time < last || time > last + float(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastAnimationTime = time;
        // Queued before the rebuild is requested, so the new time is on its way when the rebuild
        // is queued.
        QueueInputValue("$time", time, 0, 0, 0);
        RebuildTextures();
    }
}

// A material that still shares textures must first get its own, or it would overwrite the pixels
// of its source. In play mode, baked and kept materials stay as they are.
void ProceduralMaterial::RebuildTextures()
{
    if ((GetSubstanceFlags() & kSubstanceSharedOutputs) != 0)
    {
        RebuildClone();
        return;
    }
    if (IsPlayMode() && m_LoadingBehavior == kSubstanceBakeAndKeep)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstance(this);
}

// Gives a cloned material its own textures on the first rebuild, then links it like a newly loaded
// one.
void ProceduralMaterial::RebuildClone()
{
    ClearSubstanceFlags(kSubstanceSharedOutputs);
    if (IsPlayMode() && m_LoadingBehavior == kSubstanceBakeAndKeep)
        return;
    // Entries without a texture stay null, and ResolveReferences then marks the material as unable
    // to generate.
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry;
        ProceduralTexture* clone = source != nullptr ? source->Clone(this) : nullptr;
        entry = PPtr<ProceduralTexture>(clone);
    }
    {
        Mutex::AutoLock lock(GetProceduralInputLock());
        // The engine has computed nothing for the new textures, so all inputs are sent again.
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputResend;
    }
    // Emptied first so that no pointer to a shared texture is left if resolution stops early.
    m_Outputs.clear();
    ResolveReferences(false);
    // These behaviors do not generate by themselves, so the flag records that this rebuild was
    // asked for.
    if (m_LoadingBehavior == kSubstanceDoNothing || m_LoadingBehavior == kSubstanceDoNothingAndCache)
        AddSubstanceFlags(kSubstanceGenerationRequested);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForLinking(this);
}

// The copy refers to the same textures and carries kSubstanceSharedOutputs, which postpones
// duplicating them until RebuildTextures is called. Returns null if no instance could be created.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* copy = CreateInstance(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_PrototypeName = m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Inputs = CopyInputs();
    // Replaces whatever flags CreateInstance left, for example the one set by waking up without
    // textures. The fixed size and seed mode is not passed on. Must come before ResolveReferences,
    // which may add flags of its own.
    copy->SetSubstanceFlags((GetSubstanceFlags() & ~uint32_t(kSubstanceSharedOutputs | kSubstanceFixedOutputSizeAndSeed |
                                                             kSubstancePackageOwnsLinkedData)) |
                            kSubstanceSharedOutputs | kSubstancePackageOwnsLinkedData);
    copy->m_LoadingBehavior = m_LoadingBehavior;
    copy->ResolveReferences(false);
    return copy;
}

// Unloads or uploads the textures of all procedural materials. Generated pixels are produced anew
// through RebuildTextures, while baked ones are uploaded directly from what the texture holds.
void ProceduralMaterial::ReloadAll(bool unload, bool upload)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(kClassID, &ids, true);
    if (ids.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Pending generation has to finish before textures are touched here.
    if (system != nullptr)
        system->WaitForCompletion(nullptr);
    for (int id : ids)
    {
        auto* material = InstanceIDToObjectOfClass<ProceduralMaterial>(id);
        // An ID from the list may no longer lead to a material.
        if (material == nullptr)
            continue;
        bool regenerate = false;
        for (const PPtr<ProceduralTexture>& entry : material->m_Textures)
        {
            ProceduralTexture* texture = entry;
            if (texture != nullptr && texture->HasGeneratedPixels())
            {
                texture->ResetUploadDescription();
                // Rebuilding makes sense only when an upload is wanted; a mere unload leaves it
                // false.
                regenerate = upload;
            }
        }
        if (material->m_LoadingBehavior == kSubstanceBakeAndKeep || (unload && !upload))
            for (const PPtr<ProceduralTexture>& entry : material->m_Textures)
            {
                ProceduralTexture* texture = entry;
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (upload)
                    texture->UploadToGfxDevice();
            }
        if (regenerate)
            material->RebuildTextures();
    }
    // Waits again, so the rebuilds queued in the loop are finished on return.
    if (system != nullptr)
        system->WaitForCompletion(nullptr);
}

// Linked data can be shared by several materials and is counted. fetch_sub returns the count
// before the subtraction, so 1 means this was the last user and the handle goes too. Does nothing
// if the material is not linked.
void ProceduralMaterial::ReleaseSubstanceHandle()
{
    SubstanceLinkedData* data = m_LinkedData;
    if (data != nullptr)
    {
        if (data->userCount.fetch_sub(1) == 1)
        {
            ProceduralKit::GetKit().ReleaseHandle(data->handle);
            // Data owned by the package must outlive this material and is not freed here.
            if (!data->packageOwnsData && data->data != nullptr)
                TEVLO_FREE(kMemSubstance, data->data);
            TEVLO_DELETE(data, kMemSubstance);
        }
        m_LinkedData = nullptr;
        // The next handle starts without this material's values, so all of them have to be sent
        // again.
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputResend;
    }
}

// Runs for reading, writing and the other transfer kinds alike, so the order of the calls and the
// Align steps defines the stored layout.
template<class TransferFunction>
void ProceduralMaterial::TransferFields(TransferFunction& transfer)
{
    Material::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    // Goes through a local copy because the flags are reached by accessor. kSubstanceStoredBit is
    // removed only when reading, the changed-since-load flag after any transfer.
    uint32_t flags = GetSubstanceFlags();
    transfer.Transfer(flags, "m_Flags");
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        flags &= ~uint32_t(kSubstanceStoredBit);
    flags &= ~uint32_t(kSubstanceInputsChangedSinceLoad);
    SetSubstanceFlags(flags);
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    // Data without a prototype name takes the material's own name, which Material::Transfer has
    // handled by then.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

TEVLO_IMPLEMENT_TRANSFERS(ProceduralMaterial);
