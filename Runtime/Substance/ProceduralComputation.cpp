// The generation-thread side of a procedural material: sending inputs and
// wanted outputs to its engine handle, the computation itself, and the
// pixels of image inputs that the kit asks for while it computes.
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// ApplyInputs leaves these two inputs out while kSubstanceFixedOutputSizeAndSeed is set.
// ProceduralMaterial.cpp has its own copy of this test, used to end that mode, so both must name
// the same inputs.
bool IsFixedSpecialInput(const std::string& name) { return name == "$outputsize" || name == "$randomseed"; }

// One row ties a pixel format the kit may request to the 8-bit image format the texture is
// extracted into, plus the channel count of an optional 16-bit buffer. That buffer is filled from
// the image byte by byte, so channels16 must equal the number of bytes per pixel of imageFormat.
struct ImageRequest
{
    int requested;
    int imageFormat;
    int channels16; // 0: no 16-bit buffer
};
constexpr ImageRequest kImageRequests[] = {
    {0, kTexFormatRGBA32, 0}, {1, kTexFormatDXT1, 0},   {8, kTexFormatRGB24, 0},  {9, kTexFormatDXT3, 0},
    {12, kTexFormatAlpha8, 0}, {16, kTexFormatRGBA32, 4}, {17, kTexFormatDXT5, 0}, {24, kTexFormatRGB24, 3},
};

// Clamps before scaling so the cast cannot leave the byte range, and adds 0.5 to round to nearest:
// 1.0 gives 255.5 and is cut to 255, 0.5 gives 128.
uint8_t ClearByte(float v)
{
    const float c = std::clamp(v, 0.0f, 1.0f);
    return uint8_t(c * 255.0f + 0.5f);
}
} // namespace

// Pushes the inputs and wanted outputs in two passes, then starts the engine only if something has
// to be computed. Pass 0 sends the actual values and collects the outputs they alter; pass 1
// repeats the inputs and outputs as hints and clears the consumed flags on the local copy.
int ProceduralMaterial::StartComputation(std::map<ProceduralTexture*, SubstanceOutputData>& outputs)
{
    if ((GetSubstanceFlags() & kSubstanceCannotGenerate) != 0)
        return 1;
    ProceduralKit::Handle* handle = GetSubstanceHandle();
    if (handle == nullptr)
        return 0;
    // Holds base texture UIDs that need no computation; ApplyOutputs leaves them out of the
    // request.
    std::set<uint32_t> cached;
    if (ReadFromCache(cached))
    {
        Mutex::AutoLock lock(GetProceduralInputLock());
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~uint32_t(kSubstanceInputResend);
        return 1;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->PrioritizeCurrentMaterial();
    // The inputs are worked on as a copy taken under the input lock; the
    // flags this computation consumed are cleared afterwards, and only on
    // inputs whose value did not change meanwhile.
    std::vector<SubstanceInput> inputs = CopyInputs();
    // Untouched snapshot. Comparing it with the worked copy shows which flags were consumed, and
    // comparing it with the live inputs shows which values moved in the meantime.
    const std::vector<SubstanceInput> before = inputs;
    bool changed = false;
    std::set<uint32_t> altered;
    ApplyInputs(inputs, changed, 0, altered);
    // With this flag every output counts as altered, whatever the inputs did, and the computation
    // below is started even when changed is false.
    if ((GetSubstanceFlags() & kSubstanceKeepGeneratedPixels) != 0)
        for (ProceduralTexture* t : m_Outputs)
            if (t != nullptr)
                altered.insert(t->GetSubstanceBaseTextureUID());
    // Has to follow the first ApplyInputs, which fills altered. The second ApplyInputs adds
    // nothing to altered, so both output passes select the same textures.
    ApplyOutputs(changed, 0, altered, cached);
    ApplyInputs(inputs, changed, 1, altered);
    ApplyOutputs(changed, 1, altered, cached);
    {
        Mutex::AutoLock lock(GetProceduralInputLock());
        // Inputs are matched by position, so nothing is cleared if the list changed size while the
        // lock was free.
        if (m_Inputs.size() == inputs.size())
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                SubstanceInput& live = m_Inputs[i];
                const bool sameValue = std::memcmp(live.value.scalar, before[i].value.scalar, sizeof(live.value.scalar)) == 0 &&
                                       live.value.texture == before[i].value.texture;
                // Flags that were set in the snapshot and are gone from the worked copy. A flag
                // raised on the live input after the copy is not among them and survives.
                const uint32_t consumed = before[i].flags & ~inputs[i].flags;
                // If an input went from 0.5 to 0.7 after 0.5 was copied, its Changed flag must
                // stay so that the next computation pushes 0.7. Other consumed flags, such as
                // Resend, are cleared either way.
                if (sameValue)
                    live.flags &= ~consumed;
                else
                    live.flags &= ~(consumed & ~uint32_t(kSubstanceInputChanged));
            }
    }
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    if ((GetSubstanceFlags() & kSubstanceKeepGeneratedPixels) != 0 || changed)
    {
        if (kit.Start(handle) != 0)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        kit.End(handle, ProceduralKit::kEndStarted);
        WriteToCache(outputs, cached);
        return 1;
    }
    // The handle is ended on this path too; the argument tells the kit that Start was not called.
    kit.End(handle, ProceduralKit::kEndNothingStarted);
    return 0;
}

// Works on the caller's copy, not on m_Inputs, so the input lock need not be held during the kit
// calls. Pass 0 pushes values and leaves the flags alone, since pass 1 still needs them to pick
// its hints.
void ProceduralMaterial::ApplyInputs(std::vector<SubstanceInput>& inputs, bool& changed, int pass, std::set<uint32_t>& altered)
{
    ProceduralKit::Kit& kit = ProceduralKit::GetKit();
    ProceduralKit::Handle* handle = GetSubstanceHandle();
    const bool fixed = (GetSubstanceFlags() & kSubstanceFixedOutputSizeAndSeed) != 0;
    // Position among the image inputs, which is the index into m_TextureInputs that
    // ResolveReferences assigned. Each path through the loop, the skipping one included, must
    // advance it for an image or later images get the wrong slot.
    size_t k = 0;
    for (SubstanceInput& input : inputs)
    {
        const bool image = input.internalType == kSubstanceImage;
        if (fixed && IsFixedSpecialInput(input.name))
        {
            if (image)
                ++k;
            continue;
        }
        if (pass == 1)
        {
            // An input with HintAlways sets changed on each computation, even if its value stayed
            // the same. That leads to a start only if some output is altered too, because
            // ApplyOutputs otherwise resets changed.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHintAlways)) != 0)
            {
                if ((input.flags & kSubstanceInputNoHint) == 0 &&
                    kit.PushInput(handle, ProceduralKit::kPushHint, input.internalIndex, input.internalType, nullptr) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputChanged);
            }
            // A resent value counts as a change but earns no hint, as resending does not suggest
            // that the input will change again.
            if ((input.flags & kSubstanceInputResend) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kSubstanceInputResend);
            }
        }
        else if ((input.flags & (kSubstanceInputChanged | kSubstanceInputResend)) != 0)
        {
            int result = 0;
            if (input.internalType >= kSubstanceFloat1 && input.internalType <= kSubstanceFloat4)
                result = kit.PushInput(handle, 0, input.internalIndex, input.internalType, input.value.scalar);
            else if (IsSubstanceIntegerKind(input.internalType))
            {
                int32_t values[4];
                // Scalars are stored as floats for all kinds; integer kinds are converted here,
                // just before the push.
                for (int c = 0; c < 4; ++c)
                    values[c] = FloatToIntSaturated(input.value.scalar[c], 0);
                result = kit.PushInput(handle, 0, input.internalIndex, input.internalType, values);
            }
            else if (image)
            {
                // Passes the slot's descriptor, the same record that ApplyTextureInput fills with
                // size, format and pixel pointer.
                if (k < m_TextureInputs.size())
                    result = kit.PushInput(handle, 0, input.internalIndex, input.internalType, m_TextureInputs[k].desc);
                else
                    ErrorStringObject("failed to apply substance input image", GetInstanceID());
            }
            else
                ErrorStringObject("unsupported substance input type", GetInstanceID());
            if (result != 0)
                ErrorStringObject("Failed to apply substance input", GetInstanceID());
            altered.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        if (image)
            ++k;
    }
}

// Inputs name the outputs they alter by base UID, while the kit and the output map use the texture
// UID. This step translates one into the other and drops outputs found in cached.
void ProceduralMaterial::ApplyOutputs(bool& changed, int pass, std::set<uint32_t>& altered, const std::set<uint32_t>& cached)
{
    // An output with zero data width has no result yet, so it is requested even if no input
    // changed.
    if (pass == 0)
        for (ProceduralTexture* t : m_Outputs)
            if (t != nullptr && t->GetDataWidth() == 0)
            {
                altered.insert(t->GetSubstanceBaseTextureUID());
                changed = true;
            }
    // Rebuilt in each pass, so the map never keeps textures from an earlier request.
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->GetOutputMap().clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* t : m_Outputs)
    {
        if (t == nullptr)
            continue;
        const uint32_t base = t->GetSubstanceBaseTextureUID();
        if (altered.count(base) != 0 && cached.count(base) == 0)
        {
            if (system != nullptr)
                system->GetOutputMap()[t->GetSubstanceTextureUID()] = t;
            uids.push_back(t->GetSubstanceTextureUID());
        }
    }
    // With no output to compute, changed is reset as well, so input changes that touch no wanted
    // output do not start the engine.
    if (uids.empty())
    {
        altered.clear();
        changed = false;
        return;
    }
    const uint32_t flags = pass == 0 ? ProceduralKit::kPushOutputs : (ProceduralKit::kPushOutputs | ProceduralKit::kPushHint);
    if (ProceduralKit::GetKit().PushOutputs(GetSubstanceHandle(), flags, uids.data(), uint32_t(uids.size())) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

// Finds the image slot for an engine input index, brings its storage to the requested size and
// format, and refills the pixels from the texture. Pixels are refilled on every call; only the
// allocations are reused.
void ProceduralMaterial::ApplyTextureInput(uint32_t inputIndex, const SubstanceInputImageDesc& d)
{
    size_t k = 0;
    const SubstanceInput* found = nullptr;
    {
        // Counts the image inputs that precede the match to get the slot index. After the lock is
        // released, found is only tested for null and not read through.
        Mutex::AutoLock lock(GetProceduralInputLock());
        for (const SubstanceInput& input : m_Inputs)
        {
            if (input.internalIndex == inputIndex)
            {
                found = &input;
                break;
            }
            if (input.internalType == kSubstanceImage)
                ++k;
        }
    }
    if (found == nullptr || k >= m_TextureInputs.size())
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    const ImageRequest* request = nullptr;
    for (const ImageRequest& r : kImageRequests)
        if (r.requested == d.requestedPixelFormat)
            request = &r;
    if (request == nullptr)
    {
        ErrorStringObject("Failed to push Substance texture input : unsupported format", GetInstanceID());
        return;
    }
    // The record holds 16-bit sizes: larger requests cannot be described.
    if (d.requestedWidth == 0 || d.requestedHeight == 0 || d.requestedWidth > 65535 || d.requestedHeight > 65535)
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    SubstanceTextureInput& slot = m_TextureInputs[k];
    SubstanceInputImageDesc& record = *slot.desc;
    // A null image forces the rebuild even for an identical request, which is the state
    // FreeTextureInputs leaves behind.
    const bool same = record.requestedWidth == d.requestedWidth && record.requestedHeight == d.requestedHeight &&
                      record.requestedPixelFormat == d.requestedPixelFormat && slot.image != nullptr;
    const int width = int(d.requestedWidth), height = int(d.requestedHeight);
    if (!same)
    {
        record = d;
        record.width = uint16_t(d.requestedWidth);
        record.height = uint16_t(d.requestedHeight);
        record.mipCount = d.requestedMipCount;
        record.pixelFormat = uint8_t(d.requestedPixelFormat);
        record.channelOrder = 0;
        if (slot.image == nullptr)
            slot.image = new Image();
        if (!slot.image->SetImage(width, height, request->imageFormat, true))
        {
            ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
            return;
        }
        if (slot.buffer != nullptr)
            TEVLO_FREE(kMemSubstance, slot.buffer);
        slot.buffer = nullptr;
        slot.bufferBytes = 0;
        if (request->channels16 != 0)
        {
            // Computed in 64 bits: 1024 x 1024 with 4 channels takes 8388608 bytes, but the
            // largest accepted size would need about 34 billion and overflow 32 bits.
            const uint64_t bytes = uint64_t(width) * uint64_t(height) * 2u * uint64_t(request->channels16);
            slot.buffer = static_cast<uint16_t*>(
                AllocateWithLabel(size_t(bytes), 16, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (slot.buffer == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            slot.bufferBytes = size_t(bytes);
        }
        // The engine reads the 16-bit buffer if there is one, otherwise the image memory directly.
        // Both belong to the slot, so the pointer holds only until they are replaced or freed.
        record.pixels = slot.buffer != nullptr ? static_cast<void*>(slot.buffer) : static_cast<void*>(slot.image->GetImageData());
    }
    Image& image = *slot.image;
    // An unassigned texture is fed as transparent black. An extracted one is flipped vertically
    // before use.
    if (slot.texture == nullptr)
        image.ClearImage(ColorRGBA32(0, 0, 0, 0), 3);
    else if (slot.texture->ExtractImage(image, 0))
        image.FlipImageY();
    else
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
        // Raw data that is present but could not be extracted points to the format; absent data
        // means the texture is not in memory.
        if (slot.texture->GetRawImageData() != nullptr)
            ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, "
                              "then reimport the material",
                              slot.texture->GetInstanceID());
        else
            ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                              slot.texture->GetInstanceID());
        // Opaque red stands in for the unreadable texture, so the computation can go on with
        // defined pixels.
        image.ClearImage(ColorRGBA32(ClearByte(1), ClearByte(0), ClearByte(0), ClearByte(1)), 3);
    }
    if (slot.buffer != nullptr)
    {
        const size_t count = slot.bufferBytes / 2;
        const uint8_t* bytes = image.GetImageData();
        // Multiplying by 257 repeats the byte in both halves and spans the full range: 128 becomes
        // 32896 and 255 becomes 65535, where a shift by 8 would stop at 65280.
        for (size_t i = 0; i < count; ++i)
            slot.buffer[i] = uint16_t(bytes[i] * 257u);
    }
}

// Drops only the 8-bit images; descriptors and 16-bit buffers stay with the slot. Setting the
// pointer to null matters, since ApplyTextureInput takes it as the sign to rebuild.
void ProceduralMaterial::FreeTextureInputs()
{
    for (SubstanceTextureInput& slot : m_TextureInputs)
    {
        delete slot.image;
        slot.image = nullptr;
    }
}
