/*
 * Writes the text library's default font asset, text objects and example scene into a data folder,
 * as engine objects whose script fields are raw bytes. A font sampled once per process feeds the
 * atlas texture, its material and the glyph tables. Script components follow one path: a script
 * asset is created in "mainData", the component is pointed at it, and a byte vector in the class's
 * field order is attached. The bytes carry no field names, so the order of the append calls is the
 * format. The default font's data has to be added before the example scene, which looks up the
 * atlas and material by object name.
 */
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/DistanceFieldShaderText.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"

namespace
{
// Used both as the entry in the script manager's assembly list and as the assembly given to each
// script asset, so the two agree.
constexpr const char* kGlyphwellAssemblyName = "Glyphwell.dll";

using namespace ScriptFieldBytes;

// A material of the distance-field shader over the atlas with the face's
// values, in the resources file.
Material* AddDistanceFieldMaterial(DataFolderBuilder& builder, const char* name, Shader& shader, Texture2D& atlas, const DistanceFieldFont& font)
{
    // The material goes into the resources file beside the atlas. The same helper serves the
    // default material and the overlay and bevel variants, which start from identical values and
    // differ in name until the caller changes one.
    auto* material = dynamic_cast<Material*>(builder.CreateObject(kResourceAssetsFileName, Material::kClassID));
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The shader is set before the properties below, which are addressed by the names the shader
    // uses.
    material->SetShader(&shader);
    SetBuiltMaterialTexture(*material, "_MainTex", atlas);
    SetBuiltMaterialColor(*material, "_FaceColor", ColorRGBAf(1, 1, 1, 1));
    SetBuiltMaterialColor(*material, "_OutlineColor", ColorRGBAf(0, 0, 0, 1));
    SetBuiltMaterialColor(*material, "_UnderlayColor", ColorRGBAf(0, 0, 0, 0.5f));
    SetBuiltMaterialColor(*material, "_GlowColor", ColorRGBAf(0, 1, 0, 0.5f));
    // The first three values come from the sampled font and have to match the atlas the glyph
    // boxes were measured in; the rest are fixed starting values. The integer sizes are cast
    // because a braced list does not accept a narrowing conversion from int to float.
    const struct
    {
        const char* name;
        float value;
    } floats[] = {{"_GradientScale", font.gradientScale}, {"_TextureWidth", float(font.atlasWidth)},
        {"_TextureHeight", float(font.atlasHeight)}, {"_WeightNormal", 0.0f}, {"_WeightBold", 0.5f}, {"_FaceDilate", 0.0f},
        {"_OutlineWidth", 0.0f}, {"_OutlineSoftness", 0.0f}, {"_ScaleRatioA", 1.0f}, {"_ScaleRatioB", 1.0f},
        {"_ScaleRatioC", 1.0f}, {"_ScaleX", 1.0f}, {"_ScaleY", 1.0f}, {"_PerspectiveFilter", 0.875f}, {"_ShaderFlags", 0.0f},
        {"_ZTestMode", 4.0f}, {"_UnderlayOffsetX", 0.0f}, {"_UnderlayOffsetY", 0.0f}, {"_UnderlayDilate", 0.0f},
        {"_UnderlaySoftness", 0.0f}, {"_GlowOffset", 0.0f}, {"_GlowInner", 0.05f}, {"_GlowOuter", 0.05f},
        {"_GlowPower", 0.75f}, {"_VertexOffsetX", 0.0f}, {"_VertexOffsetY", 0.0f}, {"_MaskSoftnessX", 0.0f},
        {"_MaskSoftnessY", 0.0f}};
    for (const auto& f : floats)
        SetBuiltMaterialFloat(*material, f.name, f.value);
    return material;
}
} // namespace

// The two identifiers are written as references as they come, so the caller must already have
// created the atlas and the material. The glyphs keep the order they have in `font`; nothing is
// sorted here.
ByteVector GlyphwellFontFields(const DistanceFieldFont& font, int32_t atlasLocalIdentifier, int32_t materialLocalIdentifier)
{
    const DistanceFieldFaceInfo& face = font.face;
    // The face's own extents are the starting point and can only widen. With padding 5, a glyph of
    // yOffset 30 and height 32 gives a top of 30 - 5 = 25 and a bottom of 25 - 32 = -7: an
    // ascender of 22 becomes 25, a descender of -6 becomes -7. Without glyphs the face's values
    // stand.
    float ascender = face.ascender, descender = face.descender;
    for (const DistanceFieldGlyph& g : font.glyphs)
    {
        const float sourceTop = g.yOffset - face.padding;
        ascender = std::max(ascender, sourceTop);
        descender = std::min(descender, sourceTop - g.height);
    }
    ByteVector b;
    // The face record starts here: the name, ten floats, the glyph count and the atlas size. The
    // widened ascender and descender take the place of the face's own.
    AppendString(b, face.name);
    for (float v : {face.pointSize, face.padding, face.lineHeight, face.baseline, ascender, descender, face.centerLine, face.underline,
             face.underlineThickness, 0.0f})
        Append<float>(b, v);
    // The glyph count is stored twice: here as a plain field of the face record, and again below
    // as the length in front of the glyph list.
    Append<int32_t>(b, int32_t(font.glyphs.size()));
    Append<float>(b, float(font.atlasWidth));
    Append<float>(b, float(font.atlasHeight));
    AppendReference(b, atlasLocalIdentifier);
    AppendReference(b, materialLocalIdentifier);
    // A list is its length followed by its elements, so a font without kerning writes just a zero.
    // Each pair takes two integers and a float.
    Append<int32_t>(b, int32_t(font.kerning.size()));
    for (const DistanceFieldKerningPair& k : font.kerning)
    {
        Append<int32_t>(b, k.left);
        Append<int32_t>(b, k.right);
        Append<float>(b, k.offset);
    }
    // This length must equal the number of records that follow, or everything after the list is
    // read from the wrong offset. A record is the id and seven floats.
    Append<int32_t>(b, int32_t(font.glyphs.size()));
    for (const DistanceFieldGlyph& g : font.glyphs)
    {
        Append<int32_t>(b, g.id);
        for (float v : {g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance})
            Append<float>(b, v);
    }
    Append<int32_t>(b, 0); // m_kerningPair
    Append<int32_t>(b, 0);
    Append<float>(b, 0.0f);
    // A one-byte field is followed by Align, so that the four-byte value after it starts on its
    // boundary. Leaving the padding out would shift the remaining fields.
    b.push_back(0); // propertiesChanged
    Align(b);
    Append<float>(b, 0.0f);  // NormalStyle
    Append<float>(b, 0.75f); // BoldStyle
    b.push_back(35);         // ItalicStyle
    Align(b);
    return b;
}

namespace
{
// The script manager's resource manager, made on first use.
ResourceManager* FolderResourceManager(DataFolderBuilder& builder)
{
    // The search covers every loaded resource manager, so the location test picks the one this
    // builder has placed in "mainData". Creating one only when none is found lets the font and the
    // example scene register their paths in the same object.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ResourceManager::kClassID, &ids, false);
    for (int id : ids)
    {
        std::string file;
        int32_t local = 0;
        if (builder.GetLocation(id, file, local) && file == "mainData")
            return dynamic_cast<ResourceManager*>(Object::FindObjectByInstanceID(id));
    }
    return AddResourceManager(builder);
}
} // namespace

const DistanceFieldFont* GetDefaultDistanceFieldFont(std::string* error)
{
    // The statics keep the font alive for the rest of the process, so callers may hold the
    // returned pointer. call_once also makes concurrent first calls wait for the one build.
    static std::once_flag once;
    static DistanceFieldFont font;
    static bool built = false;
    static std::string failure;
    std::call_once(once, [] {
        // Printable ASCII and U+2019, the typographic apostrophe of the
        // game's texts.
        DistanceFieldFontSettings settings;
        settings.extraCodes = {0x2019};
        built = BuildDistanceFieldFont(kDefaultGlyphwellFontSource, settings, font, failure);
    });
    // A failed build is remembered, not tried again: later calls return null and hand out the same
    // message. `error` is left untouched on success.
    if (!built && error != nullptr)
        *error = failure;
    return built ? &font : nullptr;
}

MonoBehaviour* AddDefaultGlyphwellFontData(DataFolderBuilder& builder, MonoManager& manager)
{
    std::string error;
    // The font is obtained before anything is created, so a face that cannot be sampled adds no
    // objects to the folder.
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont(&error);
    if (font == nullptr)
    {
        ErrorString("The distance-field font cannot be built: " + error);
        return nullptr;
    }
    ResourceManager* resources = FolderResourceManager(builder);
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    if (resources == nullptr || script == nullptr)
        return nullptr;
    // Several functions here add this assembly, in an order that depends on the caller; the search
    // keeps the name from being listed twice.
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kGlyphwellAssemblyName) == assemblies.end())
        assemblies.push_back(kGlyphwellAssemblyName);
    script->Init("GlyphwellFont", "GlyphwellFont", "Glyx", kGlyphwellAssemblyName, false);

    // The atlas, its row 0 at the bottom as textures hold them.
    Texture2D* atlas = AddGeneratedTexture(builder, kResourceAssetsFileName, "ARIAL SDF Atlas", font->atlasWidth, font->atlasHeight,
        kTexFormatAlpha8, false, [font](uint8_t* texel, int x, int y) {
            // The sampled atlas has its top row first, so the rows are flipped. In a 4 by 4 atlas,
            // texel (1, 0) reads index (4 - 1 - 0) * 4 + 1 = 13, in the last source row. The casts
            // to size_t make the multiplication run in that type.
            texel[0] = font->atlas[size_t(font->atlasHeight - 1 - y) * size_t(font->atlasWidth) + size_t(x)];
        });
    // The material needs both the atlas and the shader, and stays null when either fails; the font
    // asset is created below in any case.
    Material* material = nullptr;
    if (atlas != nullptr)
    {
        Shader* shader = AddShaderAsset(builder, kResourceAssetsFileName, GetDistanceFieldShaderText());
        material = shader != nullptr ? AddDistanceFieldMaterial(builder, "ARIAL SDF Material", *shader, *atlas, *font) : nullptr;
    }
    auto* asset = dynamic_cast<MonoBehaviour*>(builder.CreateObject(kResourceAssetsFileName, MonoBehaviour::kClassID));
    if (asset == nullptr)
        return nullptr;
    asset->SetScriptReference(script->GetInstanceID());
    asset->SetName("ARIAL SDF");
    // The references are built from local identifiers, which works because the atlas, the material
    // and the font asset are created in the same file.
    builder.SetTrailingBytes(*asset, GlyphwellFontFields(*font, LocalIdentifierOf(builder, atlas), LocalIdentifierOf(builder, material)));
    AddResourceAsset(*resources, kDefaultGlyphwellFontPath, *asset);
    return asset;
}

// The append order is the stored layout, so a line moved, added or dropped here shifts each field
// after it. The trailing names tell which field a constant belongs to.
ByteVector GlyphwellTextFields(const GlyphwellTextSettings& settings)
{
    ByteVector b;
    // Booleans take one byte and are then padded, even when another boolean follows, so
    // consecutive flags do not share a word.
    auto flag = [&b](bool v) {
        b.push_back(v ? 1 : 0);
        Align(b);
    };
    // Colours are four raw bytes and need no padding. Only the font colour comes from the
    // settings; face and outline are fixed at white and black.
    auto color = [&b](const uint8_t c[4]) { b.insert(b.end(), c, c + 4); };
    const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
    AppendString(b, settings.text);    // m_text
    AppendReference(b, 0);             // m_fontAsset: the default font
    color(settings.color);             // m_fontColor
    color(white);                      // m_faceColor
    color(black);                      // m_outlineColor
    Append<float>(b, settings.fontSize);
    Append<float>(b, 0.0f);            // m_characterSpacing
    Append<float>(b, settings.lineLength);
    for (int i = 0; i < 4; ++i)
        Append<float>(b, 0.0f);        // m_textRectangle
    Append<float>(b, 0.0f);            // m_lineSpacing
    Append<int32_t>(b, settings.anchor);
    Append<int32_t>(b, settings.alignment);
    flag(false);                       // m_enableKerning
    flag(false);                       // m_overrideHtmlColors
    flag(false);                       // m_enableExtraPadding
    flag(false);                       // checkPaddingRequired
    flag(settings.wordWrapping);       // m_enableWordWrapping
    Append<float>(b, 0.4f);            // m_wordWrappingRatios
    Append<int32_t>(b, 0);             // m_horizontalMapping
    Append<int32_t>(b, 0);             // m_verticalMapping
    flag(true);                        // isAffectingWordWrapping
    flag(true);                        // isInputParsingRequired
    flag(true);                        // havePropertiesChanged
    flag(false);                       // hasFontAssetChanged
    flag(true);                        // m_isRichText
    Append<int32_t>(b, 0);             // m_inputSource: Text
    AppendReference(b, 0);             // m_renderer
    flag(true);                        // m_ignoreCulling
    flag(settings.orthographic);       // m_isOrthographic
    Append<int32_t>(b, settings.sortingLayerID);
    Append<int32_t>(b, settings.sortingOrder);
    Append<int32_t>(b, 0);             // m_fontAssetArray: empty
    return b;
}

// `position` must hold three floats. The script asset goes into "mainData" even when `sceneFile`
// is another file, and each call creates a script asset of its own.
MonoBehaviour* AddGlyphwellTextObject(DataFolderBuilder& builder, MonoManager& manager, const std::string& sceneFile, const char* name,
    const float position[3], const GlyphwellTextSettings& settings)
{
    Transform* t = AddSceneGameObject(builder, sceneFile, name, nullptr);
    if (t == nullptr)
        return nullptr;
    t->SetLocalPosition(Vector3f(position[0], position[1], position[2]));
    GameObject& go = *t->GetGameObjectPtr();
    auto* renderer = builder.Create<MeshRenderer>(sceneFile);
    auto* filter = builder.Create<MeshFilter>(sceneFile);
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* text = dynamic_cast<MonoBehaviour*>(builder.CreateObject(sceneFile, MonoBehaviour::kClassID));
    // One test covers the four objects before any is attached, so the game object gets its
    // components together or none. It has itself been created by then and stays in the scene file
    // when this returns null.
    if (renderer == nullptr || filter == nullptr || script == nullptr || text == nullptr)
        return nullptr;
    renderer->Reset();
    // As a component added in a scene: its one empty material slot.
    renderer->SetMaterialCount(1);
    filter->Reset();
    // Components are appended in the order renderer, filter, text.
    go.AppendComponentNoNotify(*renderer);
    go.AppendComponentNoNotify(*filter);
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kGlyphwellAssemblyName) == assemblies.end())
        assemblies.push_back(kGlyphwellAssemblyName);
    script->Init("Glyphwell", "Glyphwell", "Glyx", kGlyphwellAssemblyName, false);
    text->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*text);
    builder.SetTrailingBytes(*text, GlyphwellTextFields(settings));
    return text;
}

// Both texts leave anchor and alignment at their default of 0. The results are not checked, so if
// the line cannot be created the paragraph is still attempted.
void AddGlyphwellTextShowcase(DataFolderBuilder& builder, MonoManager& manager)
{
    using S = GlyphwellTextShowcase;
    GlyphwellTextSettings line;
    line.text = S::kLineText;
    line.fontSize = S::kLineSize;
    line.orthographic = true;
    AddGlyphwellTextObject(builder, manager, "mainData", S::kLineName, S::kLinePosition, line);
    GlyphwellTextSettings paragraph;
    paragraph.text = S::kParagraphText;
    paragraph.fontSize = S::kParagraphSize;
    paragraph.orthographic = true;
    // Wrapping and line length are set together: the flag is off by default, and the default
    // length of 72 would be far shorter than the 420 this paragraph is laid out for.
    paragraph.wordWrapping = true;
    paragraph.lineLength = S::kParagraphLineLength;
    AddGlyphwellTextObject(builder, manager, "mainData", S::kParagraphName, S::kParagraphPosition, paragraph);
}

namespace
{
// A script component of Glyx.<className> on `go`, storing `fields`.
void AddExampleScript(DataFolderBuilder& builder, GameObject& go, const char* className, const ByteVector& fields)
{
    // This helper does not touch the assembly list; callers add the assembly to the script manager
    // themselves. If either object cannot be created, it returns without attaching anything to
    // `go`.
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObject("mainData", MonoScript::kClassID));
    auto* behaviour = dynamic_cast<MonoBehaviour*>(builder.CreateObject("mainData", MonoBehaviour::kClassID));
    if (script == nullptr || behaviour == nullptr)
        return;
    script->Init(className, className, "Glyx", kGlyphwellAssemblyName, false);
    behaviour->SetScriptReference(script->GetInstanceID());
    go.AppendComponentNoNotify(*behaviour);
    builder.SetTrailingBytes(*behaviour, fields);
}

} // namespace

// The public way to put one example script on an existing game object: it makes sure the assembly
// is listed, then leaves the rest to AddExampleScript. `fields` must already be in the class's
// stored order.
void AddGlyphwellExampleComponent(DataFolderBuilder& builder, MonoManager& manager, GameObject& go, const char* className, const ByteVector& fields)
{
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kGlyphwellAssemblyName) == assemblies.end())
        assemblies.push_back(kGlyphwellAssemblyName);
    AddExampleScript(builder, go, className, fields);
}

namespace
{
// The class name doubles as the game object's name. The object is placed without a parent, and is
// skipped silently if it cannot be created.
void AddExampleObject(DataFolderBuilder& builder, const char* className, const ByteVector& fields)
{
    if (Transform* t = AddSceneGameObject(builder, "mainData", className, nullptr))
        AddExampleScript(builder, *t->GetGameObjectPtr(), className, fields);
}

// Packs integers one after another without a length in front, so the result is a run of separate
// fields, not a stored list.
ByteVector Ints(std::initializer_list<int32_t> values)
{
    ByteVector b;
    for (int32_t v : values)
        Append<int32_t>(b, v);
    return b;
}
} // namespace

void AddGlyphwellExampleScene(DataFolderBuilder& builder, MonoManager& manager, GameObject& mainCamera)
{
    using E = GlyphwellExampleScene;
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont();
    // These names must match the ones AddDefaultGlyphwellFontData gives its objects. The shader is
    // taken from the found material, so the variants below share it instead of adding a second
    // copy.
    Material* fontMaterial = FindObjectNamed<Material>("ARIAL SDF Material");
    Texture2D* atlas = FindObjectNamed<Texture2D>("ARIAL SDF Atlas");
    Shader* shader = fontMaterial != nullptr ? fontMaterial->GetShader() : nullptr;
    ResourceManager* resources = FolderResourceManager(builder);
    // If the default font's data has not been added, this returns before any example object or
    // material is created.
    if (font == nullptr || shader == nullptr || atlas == nullptr || resources == nullptr)
        return;
    if (Material* overlay = AddDistanceFieldMaterial(builder, "ARIAL SDF Overlay", *shader, *atlas, *font))
    {
        // Replaces the 4.0 that AddDistanceFieldMaterial has just stored, so it has to come after
        // that call. Only this material gets the other value.
        SetBuiltMaterialFloat(*overlay, "_ZTestMode", 8.0f);
        AddResourceAsset(*resources, "Fonts/ARIAL SDF Overlay", *overlay);
    }
    if (Material* bevel = AddDistanceFieldMaterial(builder, "ARIAL SDF Bevel", *shader, *atlas, *font))
        AddResourceAsset(*resources, "Fonts/ARIAL SDF Bevel", *bevel);
    // The engine font the engine's text meshes of the examples load.
    if (Font* arial = FindObjectNamed<Font>("Arial.ttf"))
        AddResourceAsset(*resources, "Fonts/ARIAL", *arial);
    // Done before the first AddExampleScript call, which relies on the assembly being listed.
    auto& assemblies = manager.GetAssemblyNames();
    if (std::find(assemblies.begin(), assemblies.end(), kGlyphwellAssemblyName) == assemblies.end())
        assemblies.push_back(kGlyphwellAssemblyName);

    // Benchmark01: the text component (type 0), no fonts set; beside it
    // the same with the engine's text mesh (type 1).
    if (Transform* t = AddSceneGameObject(builder, "mainData", "Benchmark01 TextMesh", nullptr))
    {
        // The two Benchmark01 objects store the same layout, an integer and two empty references,
        // and differ only in that integer. This one is built by hand because its object name is
        // not the class name.
        ByteVector textMesh = Ints({1});
        AppendReference(textMesh, 0);
        AppendReference(textMesh, 0);
        AddExampleScript(builder, *t->GetGameObjectPtr(), "Benchmark01", textMesh);
    }
    ByteVector b01 = Ints({0});
    AppendReference(b01, 0);
    AppendReference(b01, 0);
    AddExampleObject(builder, "Benchmark01", b01);
    // Empty braces give an empty byte vector: this component is attached with no stored field
    // bytes.
    AddExampleObject(builder, "SimpleScript", {});
    AddExampleObject(builder, "Benchmark02", Ints({0, E::kBenchmark02Labels}));
    ByteVector b03 = Ints({0, E::kBenchmark03Labels});
    AppendReference(b03, 0);
    AddExampleObject(builder, "Benchmark03", b03);
    AddExampleObject(builder, "Benchmark04", Ints({0, 12, 64, 4}));
    // Mixed field types cannot go through Ints, so the speed is appended as a float and the two
    // integers after it.
    ByteVector spin;
    Append<float>(spin, E::kSpinSpeed);
    Append<int32_t>(spin, 15);
    Append<int32_t>(spin, 0);
    AddExampleObject(builder, "ObjectSpin", spin);
    AddExampleObject(builder, "FloatingText", Ints({0}));

    // The camera rig (no target: it makes its own) and the overlays.
    ByteVector rig;
    // The rig's layout is a reference, seven floats, an integer, two padded flags and three
    // floats. Each flag needs its own Align, as in the font and text fields.
    AppendReference(rig, 0);
    for (float v : {30.0f, 100.0f, 2.0f, 30.0f, 85.0f, 0.0f, 0.0f})
        Append<float>(rig, v);
    Append<int32_t>(rig, 0); // Follow
    rig.push_back(1); // MovementSmoothing
    Align(rig);
    rig.push_back(0); // RotationSmoothing
    Align(rig);
    for (float v : {25.0f, 5.0f, 2.0f})
        Append<float>(rig, v);
    // The rig goes on the camera passed in, not on an object of its own, so the camera must exist
    // before this call.
    AddExampleScript(builder, mainCamera, "CameraController", rig);
    ByteVector counter;
    Append<float>(counter, 0.0f); // a new figure every frame
    Append<int32_t>(counter, 2);  // top right
    // Both overlays share one game object, apart from the camera; if it cannot be created, neither
    // is added.
    if (Transform* overlays = AddSceneGameObject(builder, "mainData", "Overlays", nullptr))
    {
        AddExampleScript(builder, *overlays->GetGameObjectPtr(), "Glyphwell_FrameRateCounter", counter);
        AddExampleScript(builder, *overlays->GetGameObjectPtr(), "Glyx_InstructionOverlay", Ints({1}));
    }
}
