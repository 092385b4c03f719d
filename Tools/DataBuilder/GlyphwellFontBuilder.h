#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Transfer/ByteVector.h"

class DataFolderBuilder;
class GameObject;
class MonoBehaviour;
class MonoManager;
struct DistanceFieldFont;

// The text library's default font asset, at the resources path
// "Fonts/ARIAL SDF": DejaVu Sans sampled into a distance-field atlas
// ("ARIAL SDF Atlas", Alpha8), its material ("ARIAL SDF Material", the
// distance-field shader over the atlas) and the font asset itself, a
// scriptable object of class Glyx.GlyphwellFont with its face record, glyph
// list and kerning table stored. Adds "Glyphwell.dll" to the script
// manager's assemblies. Null (with an error in the log) when the face cannot
// be sampled or the classes are missing.
constexpr const char* kDefaultGlyphwellFontPath = "Fonts/ARIAL SDF";
constexpr const char* kDefaultGlyphwellFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
MonoBehaviour* AddDefaultGlyphwellFontData(DataFolderBuilder& builder, MonoManager& manager);

// The sampled font the asset above is written from (sampled once per
// process); tests build their expectations from it. Null when the face
// cannot be sampled.
const DistanceFieldFont* GetDefaultDistanceFieldFont(std::string* error = nullptr);

// The stored fields of Glyx.GlyphwellFont in their order, as the asset's
// script data: the face record, the atlas and material (references into the
// asset's own file), the kerning table, the glyph list, the unused pair, the
// changed flag and the three style weights. The glyph list is what the
// font's AddGlyphInfo makes of glyphs whose yOffset is the box's top less
// the padding: sorted by code, each yOffset the box's top above the
// baseline, and the face's ascender and descender extended by those tops.
ByteVector GlyphwellFontFields(const DistanceFieldFont& font, int32_t atlasLocalIdentifier, int32_t materialLocalIdentifier);

// The line the default scene shows: a colour tag and an underline.
constexpr const char* kDefaultSceneText = "Tevlo <#FF8000>dice</color> <u>dungeon</u>";

// What a scene's text component stores.
struct GlyphwellTextSettings
{
    std::string text;
    float fontSize = 36.0f;
    int32_t anchor = 0;    // Glyx.AnchorPositions
    int32_t alignment = 0; // Glyx.AlignmentTypes
    bool wordWrapping = false;
    float lineLength = 72.0f;
    bool orthographic = false;
    uint8_t color[4] = {255, 255, 255, 255};
    // Where the text's renderer sorts among sprites.
    int32_t sortingLayerID = 0;
    int32_t sortingOrder = 0;
};

// The stored fields of Glyx.Glyphwell in their order, as a scene component's
// script data: no font asset (the component loads "Fonts/ARIAL SDF"), no
// renderer (Awake finds it) and the rest from `settings` or the defaults.
ByteVector GlyphwellTextFields(const GlyphwellTextSettings& settings);

// A game object `name` in `sceneFile` at `position` with a mesh renderer, a
// mesh filter and a Glyx.Glyphwell text component storing `settings`; its
// script asset is written into "mainData". Null when the classes are
// missing.
MonoBehaviour* AddGlyphwellTextObject(DataFolderBuilder& builder, MonoManager& manager, const std::string& sceneFile, const char* name,
    const float position[3], const GlyphwellTextSettings& settings);

// The text showcase: scene 0 without the default line, its main camera
// orthographic at (0, 0, -10) with one world unit per pixel of a 768-pixel
// high screen, and two texts of the default font anchored at their top left,
// both orthographic and white: a line with a colour tag and an underline,
// and a word-wrapped paragraph whose letters stay above the baseline (no
// descenders), so that its lines stand apart as rows of ink.
struct GlyphwellTextShowcase
{
    static constexpr float kOrthographicSize = 384.0f;
    static constexpr const char* kLineName = "Showcase Line";
    static constexpr const char* kLineText = "Outlined <#FF8000>colour</color> and <u>underline</u>";
    static constexpr float kLinePosition[3] = {-480.0f, 300.0f, 0.0f};
    static constexpr float kLineSize = 48.0f;
    static constexpr const char* kParagraphName = "Showcase Paragraph";
    static constexpr const char* kParagraphText =
        "each line of this short text breaks at the last blank before its words would run over the end of the line and "
        "the next line starts at the left side";
    static constexpr float kParagraphPosition[3] = {-480.0f, 120.0f, 0.0f};
    static constexpr float kParagraphSize = 24.0f;
    static constexpr float kParagraphLineLength = 420.0f;
};

// Writes the showcase's two texts into "mainData".
void AddGlyphwellTextShowcase(DataFolderBuilder& builder, MonoManager& manager);

// The text library's example scripts in "mainData", each on a game object of
// its class's name (settings in the comments of GlyphwellFontBuilder.cpp),
// the camera rig and both overlays on "Main Camera" (which must exist), and
// the overlay and bevel materials at "Fonts/ARIAL SDF Overlay" and
// "Fonts/ARIAL SDF Bevel". Needs the default font's data first.
struct GlyphwellExampleScene
{
    static constexpr int32_t kBenchmark02Labels = 3;
    static constexpr int32_t kBenchmark03Labels = 2;
    static constexpr float kSpinSpeed = 90.0f;
};
// A script component of Glyx.<className> on `go`, storing `fields` (the
// example classes' stored fields in their order); adds "Glyphwell.dll" to
// the script manager's assemblies.
void AddGlyphwellExampleComponent(DataFolderBuilder& builder, MonoManager& manager, GameObject& go, const char* className, const ByteVector& fields);
void AddGlyphwellExampleScene(DataFolderBuilder& builder, MonoManager& manager, GameObject& mainCamera);
