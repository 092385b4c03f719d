#pragma once
#include <string>
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/FieldSerialization/ScriptEngineValues.h"

class GUIState;
class Font;
class Texture;

// The content a control draws or measures: one shared temporary that every
// call fills from the managed content before it draws.
struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0;
};

enum GUIImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// A style as a new script style starts: rich text and stretching in width
// on, every text colour opaque black.
GUIStyle MakeDefaultGUIStyle();

// Drawing with the control logic (hover, active, focus from the control ID).
void GUIStyleDraw(GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, int controlID, bool on);
// Drawing without it.
void GUIStyleDrawStyle(GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
    bool on, bool hasKeyboardFocus);
// The state a draw picks (background and text colour).
const GUIStyleState& GUIStyleGetStyleState(const GUIStyle& style, const GUIState& state, bool isHover, bool isActive, bool on,
    bool hasKeyboardFocus);

Vector2f GUIStyleCalcSize(const GUIStyle& style, GUIState& state, const GUIContent& content);
float GUIStyleCalcHeight(const GUIStyle& style, GUIState& state, const GUIContent& content, float width);
void GUIStyleCalcMinMaxWidth(const GUIStyle& style, GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth);
float GUIStyleGetLineHeight(const GUIStyle& style);
// Where the cursor before character `index` of the content's text sits when
// the content is drawn in `position`; (0, 0) when the text cannot be laid out.
Vector2f GUIStyleGetCursorPixelPosition(const GUIStyle& style, GUIState& state, const Rectf& position, const GUIContent& content, int index);

// Places image and text in the content rectangle C; cw, ch the content size.
void GUIStyleCalcContentRects(const GUIStyle& style, const Rectf& C, Vector2f imageSize, Vector2f textSize, Rectf& imageRect,
    Rectf& textRect);

// The default GUI font: the style's own, else the default, else "Arial.ttf".
Font* GUIStyleGetCurrentFont(const GUIStyle& style);
void GUIStyleSetDefaultFont(Font* font);

// The native label, button and toggle.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content, GUIStyle& style);
