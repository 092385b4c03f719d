/*
 * Builds the immediate-mode GUI's default assets: three GUI shaders and a skin whose images are
 * drawn in code and whose styles are written as raw script-field bytes. The shader texts are
 * assembled from constant parts by BuildTintedShaderText, and AddGUIShaderData adds them to the
 * default resources together with the GUI texture shader. AddDefaultSkinData creates the script
 * and skin objects, then the images, then fills SkinStyle values in memory and streams them
 * through AppendStyle into one byte block attached to the skin. The order of the appended values
 * is the storage format, so it must match the fields of the script class. PlainGUIStyleFields uses
 * the same writer for a single style.
 */
#include "Tools/DataBuilder/GUIDataBuilder.h"

#include <cstdint>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/ClassProduces.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/ScriptFieldBytes.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/DataBuilder/TintedShaderText.h"

namespace
{
// The clip texture is sampled where the texture matrix maps the vertex's
// position in drawing coordinates; its alpha cuts everything outside the
// clip rectangle.
const TintedShaderParts kClipShader = {
    R"shader(// GUI textures cut by the GUI clip: the texture times the vertex colour,
// times the clip texture's alpha, blended by alpha without depth.
Shader "Hidden/Internal-GUITextureClip" {
  Properties {
    _MainTex ("Texture", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Overlay" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
)shader",
    "uniform mat4 _GUIClipTextureMatrix;\n" "uniform highp vec4 _MainTex_ST;\n",
    true,
    "tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; clipUV = (_GUIClipTextureMatrix * _glesVertex).xy;",
    "lowp vec4 c = TEXTURE(_MainTex, uv) * tint; c.a *= TEXTURE(_GUIClipTexture, clipUV).a; FRAG_COLOR = c;",
};

// The glyph texture gives only its alpha here; the colour comes wholly from the vertex colour
// times _Color. The texture coordinates are used as they arrive, so unlike the other two shaders
// this one declares no _MainTex_ST. The flag before the vertex code is true in the two shaders
// that use clipUV and _GUIClipTexture, and false in the blit shader, which uses neither.
const TintedShaderParts kClipTextShader = {
    R"shader(// GUI text cut by the GUI clip: the vertex colour times "_Color", with the
// glyph texture's coverage and the clip texture's alpha as alpha.
Shader "Hidden/Internal-GUITextureClipText" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" { }
    _Color ("Text Color", Color) = (1,1,1,1)
  }
  SubShader {
    Tags { "QUEUE" = "Overlay" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
)shader",
    "uniform mat4 _GUIClipTextureMatrix;\n" "uniform lowp vec4 _Color;\n",
    true,
    "tint = _glesColor * _Color; uv = _glesMultiTexCoord0.xy; clipUV = (_GUIClipTextureMatrix * _glesVertex).xy;",
    "lowp vec4 c = tint; c.a *= TEXTURE(_MainTex, uv).a * TEXTURE(_GUIClipTexture, clipUV).a; FRAG_COLOR = c;",
};

// With Blend Off the result replaces what is behind it, so the texture's alpha gives no
// transparency here.
const TintedShaderParts kBlitShader = {
    R"shader(// Opaque GUI textures: the texture times the vertex colour, written as it is.
Shader "Hidden/Internal-GUITextureBlit" {
  Properties {
    _MainTex ("Texture", 2D) = "white" { }
  }
  SubShader {
    Tags { "QUEUE" = "Overlay" }
    Pass {
      Cull Off ZTest Always ZWrite Off Lighting Off Fog { Mode Off }
      Blend Off
)shader",
    "uniform highp vec4 _MainTex_ST;\n",
    false,
    "tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;",
    "FRAG_COLOR = TEXTURE(_MainTex, uv) * tint;",
};

// A skin image: a rounded-off panel of one colour with a darker one-pixel
// frame, 12 x 12, for nine-slice borders of 4.
Texture2D* AddSkinImage(DataFolderBuilder& builder, int localID, const char* name, ColorRGBA32 fill, ColorRGBA32 frame)
{
    auto* texture = dynamic_cast<Texture2D*>(builder.CreateObjectAt(kDefaultResourcesFileName, Texture2D::kClassID, localID));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName(name);
    // The format must stay at four bytes a pixel without padding: the loop below walks the image
    // with one running pointer and writes 12 * 12 * 4 = 576 bytes.
    if (!texture->InitTexture(12, 12, kTexFormatRGBA32, 0, 1, 0))
        return nullptr;
    uint8_t* t = texture->GetRawImageData();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x, t += 4)
        {
            const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
            const bool corner = (x == 0 || x == 11) && (y == 0 || y == 11);
            // The corner test has to come first, because a corner pixel also counts as an edge.
            // For the box image, (0,0) becomes (32,32,32,0), (5,0) becomes (32,32,32,255) and
            // (5,5) becomes (64,64,64,200). Corners keep the frame's colour at zero alpha, so
            // filtering towards a neighbouring frame pixel changes only the opacity.
            const ColorRGBA32 c = corner ? ColorRGBA32(frame.r, frame.g, frame.b, 0) : (edge ? frame : fill);
            t[0] = c.r, t[1] = c.g, t[2] = c.b, t[3] = c.a;
        }
    return texture;
}

// One look of a style. A null background means no image, and the text is opaque black unless a
// colour is set, which is why the skin's visible styles set theirs in a loop.
struct StyleState
{
    const Texture2D* background = nullptr;
    ColorRGBAf textColor{0, 0, 0, 1};
};
// The order is left, right, top, bottom, both in brace initialisers and in the written bytes: {8,
// 8, 20, 8} is 20 at the top.
struct StyleOffsets
{
    int l = 0, r = 0, t = 0, b = 0;
};
// The in-memory form of a style before AppendStyle writes it. The skin below gives images to
// states 0 (normal), 1 (hover), 2 (active) and 4 (on) at most; the others keep a null background.
// Unset offsets and fixed sizes are zero.
struct SkinStyle
{
    StyleState states[8];
    StyleOffsets border, margin, padding, overflow;
    int alignment = 0;
    bool wordWrap = false;
    int imagePosition = 0;
    float fixedWidth = 0, fixedHeight = 0;
    bool stretchWidth = true, stretchHeight = false;
    int textClipping = 0;
};

using namespace ScriptFieldBytes;

void AppendOffsets(ByteVector& bytes, const StyleOffsets& o)
{
    Append<int32_t>(bytes, o.l);
    Append<int32_t>(bytes, o.r);
    Append<int32_t>(bytes, o.t);
    Append<int32_t>(bytes, o.b);
}

// A style in the form script fields hold it (the style's own transfer).
void AppendStyle(ByteVector& bytes, const DataFolderBuilder& builder, const std::string& name, const SkinStyle& s)
{
    // Nothing in the stream marks where a field begins, so values are told apart by position
    // alone. Adding, dropping or moving one append shifts everything after it, including the
    // styles that follow in the skin.
    AppendString(bytes, name);
    for (const StyleState& state : s.states)
    {
        AppendReference(bytes, builder, state.background);
        Append<float>(bytes, state.textColor.r);
        Append<float>(bytes, state.textColor.g);
        Append<float>(bytes, state.textColor.b);
        Append<float>(bytes, state.textColor.a);
    }
    AppendOffsets(bytes, s.border);
    AppendOffsets(bytes, s.margin);
    AppendOffsets(bytes, s.padding);
    AppendOffsets(bytes, s.overflow);
    AppendReference(bytes, 0);
    Append<int32_t>(bytes, 0); // font size
    Append<int32_t>(bytes, 0); // font style
    Append<int32_t>(bytes, s.alignment);
    bytes.push_back(s.wordWrap ? 1 : 0);
    bytes.push_back(1); // rich text
    // The two one-byte flags above would leave the next 32-bit value off its boundary, so the
    // stream is padded first.
    Align(bytes);
    Append<int32_t>(bytes, s.textClipping);
    Append<int32_t>(bytes, s.imagePosition);
    Append<float>(bytes, 0.0f);
    Append<float>(bytes, 0.0f);
    Append<float>(bytes, s.fixedWidth);
    Append<float>(bytes, s.fixedHeight);
    bytes.push_back(s.stretchWidth ? 1 : 0);
    bytes.push_back(s.stretchHeight ? 1 : 0);
    // Padding the end matters too, because the skin writes its styles back to back and the next
    // one starts right here.
    Align(bytes);
}
} // namespace

const std::string& GetGUIClipShaderText()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::string text = BuildTintedShaderText(kClipShader);
    return text;
}
const std::string& GetGUIClipTextShaderText()
{
    static const std::string text = BuildTintedShaderText(kClipTextShader);
    return text;
}
const std::string& GetGUIBlitShaderText()
{
    static const std::string text = BuildTintedShaderText(kBlitShader);
    return text;
}

void AddGUIShaderData(DataFolderBuilder& builder)
{
    // Without the shader class nothing is added, the GUI texture shader included.
    if (!Produces<Shader>())
        return;
    AddShaderAsset(builder, kDefaultResourcesFileName, GetGUIClipShaderText(), kGUIClipShaderLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetGUIClipTextShaderText(), kGUIClipTextShaderLocalID);
    AddShaderAsset(builder, kDefaultResourcesFileName, GetGUIBlitShaderText(), kGUIBlitShaderLocalID);
    AddGUITextureShaderData(builder);
}

ByteVector PlainGUIStyleFields(const DataFolderBuilder& builder, const std::string& name)
{
    SkinStyle plain;
    // The default text colour is black, so all eight states are turned white before writing.
    for (StyleState& state : plain.states)
        state.textColor = ColorRGBAf(1, 1, 1, 1);
    ByteVector bytes;
    AppendStyle(bytes, builder, name, plain);
    return bytes;
}

MonoBehaviour* AddDefaultSkinData(DataFolderBuilder& builder)
{
    auto* script = dynamic_cast<MonoScript*>(builder.CreateObjectAt(kDefaultResourcesFileName, MonoScript::kClassID, kGUISkinScriptLocalID));
    auto* skin = dynamic_cast<MonoBehaviour*>(builder.CreateObjectAt(kDefaultResourcesFileName, MonoBehaviour::kClassID, kGameSkinLocalID));
    if (script == nullptr || skin == nullptr)
        return nullptr;
    script->Init("GUISkin", "GUISkin", "TevloEngine", "TevloEngine.dll", false);
    // The skin finds its class through this reference, so the script object has to exist first.
    skin->SetScriptReference(script->GetInstanceID());
    skin->SetName("GameSkin");

    // These stay null when textures are not produced; the styles are then still written, only
    // without images.
    const Texture2D* box = nullptr;
    const Texture2D* button = nullptr;
    const Texture2D* buttonHover = nullptr;
    const Texture2D* buttonActive = nullptr;
    const Texture2D* buttonOn = nullptr;
    const Texture2D* toggle = nullptr;
    const Texture2D* toggleOn = nullptr;
    const Texture2D* window = nullptr;
    const Texture2D* textField = nullptr;
    const Texture2D* slider = nullptr;
    const Texture2D* thumb = nullptr;
    if (Produces<Texture2D>())
    {
        // The box (alpha 200) and the window (230) let what is behind show through; the other
        // fills are opaque.
        box = AddSkinImage(builder, 11001, "GameSkin/box.png", {64, 64, 64, 200}, {32, 32, 32, 255});
        buttonActive = AddSkinImage(builder, 11002, "GameSkin/button active.png", {40, 40, 40, 255}, {16, 16, 16, 255});
        buttonHover = AddSkinImage(builder, 11003, "GameSkin/button hover.png", {120, 120, 120, 255}, {48, 48, 48, 255});
        buttonOn = AddSkinImage(builder, 11005, "GameSkin/button on.png", {90, 90, 140, 255}, {40, 40, 80, 255});
        button = AddSkinImage(builder, 11006, "GameSkin/button.png", {96, 96, 96, 255}, {40, 40, 40, 255});
        slider = AddSkinImage(builder, 11009, "GameSkin/horizontalslider.png", {50, 50, 50, 255}, {30, 30, 30, 255});
        thumb = AddSkinImage(builder, 11011, "GameSkin/slider thumb.png", {160, 160, 160, 255}, {60, 60, 60, 255});
        toggleOn = AddSkinImage(builder, 11016, "GameSkin/toggle on.png", {200, 200, 200, 255}, {60, 60, 60, 255});
        toggle = AddSkinImage(builder, 11018, "GameSkin/toggle.png", {70, 70, 70, 255}, {40, 40, 40, 255});
        window = AddSkinImage(builder, 11023, "GameSkin/window.png", {80, 80, 80, 230}, {30, 30, 30, 255});
        textField = AddSkinImage(builder, 11024, "GameSkin/textfield.png", {30, 30, 30, 255}, {90, 90, 90, 255});
    }

    const ColorRGBAf white(0.9f, 0.9f, 0.9f, 1.0f);
    // The common base of the image styles: only state 0 gets the image, and callers override what
    // differs. A border of 4 on a 12-pixel image leaves a 4-pixel middle to stretch, while the
    // frame and its cut corners keep their size.
    auto panel = [&](const Texture2D* normal) {
        SkinStyle s;
        for (StyleState& state : s.states)
            state.textColor = white;
        s.states[0].background = normal;
        s.border = {4, 4, 4, 4};
        s.padding = {4, 4, 4, 4};
        s.margin = {4, 4, 4, 4};
        return s;
    };
    SkinStyle boxStyle = panel(box);
    boxStyle.alignment = 1;
    SkinStyle buttonStyle = panel(button);
    buttonStyle.states[1].background = buttonHover;
    buttonStyle.states[2].background = buttonActive;
    buttonStyle.states[4].background = buttonOn;
    buttonStyle.alignment = 4;
    buttonStyle.padding = {6, 6, 3, 3};
    SkinStyle toggleStyle = panel(toggle);
    toggleStyle.states[4].background = toggleOn;
    toggleStyle.padding = {15, 0, 3, 0};
    // Not made by panel, so the label has no background, border or margin and must set its text
    // colour itself.
    SkinStyle label;
    for (StyleState& state : label.states)
        state.textColor = white;
    label.padding = {0, 0, 3, 3};
    label.wordWrap = true;
    SkinStyle field = panel(textField);
    field.textClipping = 1;
    field.stretchWidth = true;
    // A copy taken after the text field is finished; later changes to field would not reach the
    // text area.
    SkinStyle area = field;
    area.wordWrap = true;
    SkinStyle windowStyle = panel(window);
    windowStyle.border = {4, 4, 18, 4};
    windowStyle.padding = {8, 8, 20, 8};
    windowStyle.alignment = 1;
    SkinStyle sliderStyle = panel(slider);
    sliderStyle.fixedHeight = 12;
    SkinStyle thumbStyle = panel(thumb);
    thumbStyle.fixedWidth = 12;
    thumbStyle.fixedHeight = 12;
    // The horizontal slider turned upright: the width is fixed at the image's 12 pixels and the
    // height stretches instead.
    SkinStyle vSlider = panel(slider);
    vSlider.fixedWidth = 12;
    vSlider.stretchWidth = false;
    vSlider.stretchHeight = true;
    // These two keep every default: no images, zero offsets and black text.
    SkinStyle plain;
    SkinStyle scrollView;

    ByteVector bytes;
    AppendReference(bytes, builder, nullptr); // m_Font: the default font
    // The array order is the order in the stream; the names are stored with the styles but do not
    // place them. Several entries share one style, such as thumbStyle for all four thumbs, so
    // changing it changes each of them. Keep the size and the entries in step: a missing entry
    // would leave a null style that the loop dereferences.
    const std::pair<const char*, const SkinStyle*> styles[20] = {{"box", &boxStyle}, {"button", &buttonStyle}, {"toggle", &toggleStyle},
        {"label", &label}, {"textfield", &field}, {"textarea", &area}, {"window", &windowStyle}, {"horizontalslider", &sliderStyle},
        {"horizontalsliderthumb", &thumbStyle}, {"verticalslider", &vSlider}, {"verticalsliderthumb", &thumbStyle},
        {"horizontalscrollbar", &sliderStyle}, {"horizontalscrollbarthumb", &thumbStyle}, {"horizontalscrollbarleftbutton", &plain},
        {"horizontalscrollbarrightbutton", &plain}, {"verticalscrollbar", &vSlider}, {"verticalscrollbarthumb", &thumbStyle},
        {"verticalscrollbarupbutton", &plain}, {"verticalscrollbardownbutton", &plain}, {"scrollview", &scrollView}};
    for (const auto& [name, style] : styles)
        AppendStyle(bytes, builder, name, *style);
    Append<int32_t>(bytes, 0); // m_CustomStyles: none
    // Attached last, once the block is complete: font reference, twenty styles, custom style
    // count.
    builder.SetTrailingBytes(*skin, bytes);
    return skin;
}
