#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of the font, text mesh, text generator and GUI element
// classes over the text module, declared once (see RegisterAllInternalCalls.h).

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self);
bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, char16_t c);
bool Font_Get_Custom_PropDynamic(ScriptingObjectPtr self);
int32_t Font_Get_Custom_PropFontSize(ScriptingObjectPtr self);

void TextMesh_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingObjectPtr TextMesh_Get_Custom_PropFont(ScriptingObjectPtr self);
void TextMesh_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr value);
void TextMesh_Set_Custom_PropFontSize(ScriptingObjectPtr self, int32_t value);
void TextMesh_Set_Custom_PropAnchor(ScriptingObjectPtr self, int32_t value);
void TextMesh_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value);
void TextMesh_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value);

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition, ScriptingObjectPtr camera);
ScriptingObjectPtr GUIText_Get_Custom_PropMaterial(ScriptingObjectPtr self);
void GUITexture_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value);
void GUITexture_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value);
ScriptingObjectPtr GUITexture_Get_Custom_PropTexture(ScriptingObjectPtr self);
void GUITexture_Set_Custom_PropTexture(ScriptingObjectPtr self, ScriptingObjectPtr value);
void GUITexture_CUSTOM_INTERNAL_get_pixelInset(ScriptingObjectPtr self, Rectf* value);
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(ScriptingObjectPtr self, const Rectf* value);
ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition);

void TextGenerator_CUSTOM_Init(ScriptingObjectPtr self);
void TextGenerator_CUSTOM_Dispose_cpp(ScriptingObjectPtr self);
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font,
    const ColorRGBAf* color, int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, bool richText,
    bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
    int32_t horizontalOverflow, bool updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY,
    bool generateOutOfBounds);
Rectf TextGenerator_Get_Custom_PropRectExtents(ScriptingObjectPtr self);
int32_t TextGenerator_Get_Custom_PropVertexCount(ScriptingObjectPtr self);
int32_t TextGenerator_Get_Custom_PropCharacterCount(ScriptingObjectPtr self);
int32_t TextGenerator_Get_Custom_PropLineCount(ScriptingObjectPtr self);
int32_t TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(ScriptingObjectPtr self);
void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices);
void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters);
void TextGenerator_CUSTOM_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines);
ScriptingArrayPtr TextGenerator_CUSTOM_GetVerticesArray(ScriptingObjectPtr self);
ScriptingArrayPtr TextGenerator_CUSTOM_GetCharactersArray(ScriptingObjectPtr self);
ScriptingArrayPtr TextGenerator_CUSTOM_GetLinesArray(ScriptingObjectPtr self);

InternalCallGroup GetTextBindings();
// Runs a font's script callback after its texture was rebuilt.
void InstallFontRebuildCallback();
