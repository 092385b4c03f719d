#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;
struct ScriptMulticastDelegate;

// The immediate-mode GUI as scripts see it in "TevloEngine.dll": the event,
// GUI and its controls, GUIUtility's OnGUI frame, styles, states, offsets,
// content, skins and the automatic layout. Each reaches the native GUI
// through internal calls.
namespace TevloEngine
{
enum class EventType : int32_t
{
    MouseDown = 0, MouseUp = 1, MouseMove = 2, MouseDrag = 3, KeyDown = 4, KeyUp = 5, ScrollWheel = 6, Repaint = 7, Layout = 8,
    DragUpdated = 9, DragPerform = 10, Ignore = 11, Used = 12, ValidateCommand = 13, ExecuteCommand = 14, DragExited = 15,
    ContextClick = 16,
};
enum class EventModifiers : int32_t
{
    None = 0, Shift = 1, Control = 2, Alt = 4, Command = 8, Numeric = 16, CapsLock = 32, FunctionKey = 64,
};
enum class FocusType : int32_t { Native = 0, Keyboard = 1, Passive = 2 };
enum class ScaleMode : int32_t { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };
enum class ImagePosition : int32_t { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 };

// The event's members in the order of its method rows; the bodies of its
// internal calls are expanded in IMGUIBindings.cpp over the player's input
// events. The native event lives in m_Ptr, made by Init and freed by Cleanup,
// which only the constructor and the finalizer call.
#define TEVLO_EVENT_MEMBERS(X) \
    X(Event, NativeCall, Private, void, Init, (), (), { NewNativeEvent(self); }) \
    X(Event, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(Event, NativeCall, Private, void, Cleanup, (), (), { DeleteNativeEvent(self); }) \
    X(Event, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(Event, Call, Public, EventType, get_rawType, (), (), { return EventType(EventOf(self).type); }) \
    X(Event, Call, Public, EventType, get_type, (), (), { return EventType(GetGUIState().GetEventType(EventOf(self))); }) \
    X(Event, NativeCall, Private, void, Internal_GetMousePosition, (Vector2 * value), (value), { WriteMousePosition(self, value); }) \
    X(Event, Row, Public, Vector2, get_mousePosition, (), ()) \
    X(Event, Call, Public, EventModifiers, get_modifiers, (), (), { return EventModifiers(EventOf(self).modifiers); }) \
    X(Event, Call, Public, char16_t, get_character, (), (), { return char16_t(EventOf(self).character); }) \
    X(Event, Call, Public, ScriptString*, get_commandName, (), (), { return EventCommandName(self); }) \
    X(Event, Call, Public, KeyCode, get_keyCode, (), (), { return KeyCode(EventOf(self).keyCode); }) \
    X(Event, Row, Public, bool, get_isKey, (), ()) \
    X(Event, Row, Public, bool, get_isMouse, (), ()) \
    X(Event, Row, PublicVirtual, int32_t, GetHashCode, (), ()) \
    X(Event, Row, PublicVirtual, bool, Equals, (ScriptObject * other), (other)) \
    X(Event, Row, PublicVirtual, ScriptString*, ToString, (), ()) \
    X(Event, StaticRow, Public, Event*, get_current, (), ()) \
    X(Event, StaticRow, Public, void, set_current, (Event * value), (value)) \
    X(Event, StaticRow, Private, void, Internal_MakeMasterEventCurrent, (), ()) \
    X(Event, StaticCall, Private, void, Internal_SetNativeEvent, (void* ptr), (ptr), \
        { GetGUIState().SetCurrentEvent(static_cast<InputEvent*>(ptr)); }) \
    X(Event, StaticCall, Public, bool, PopEvent, (Event * outEvent), (outEvent), { return PopQueuedEvent(outEvent); })

struct Event : ScriptObject
{
    void* m_Ptr;
    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;

    void Construct() { Init(); }
    void Finalize() { Cleanup(); }
    Vector2 get_mousePosition() { return ScriptOutValue(this, &Event::Internal_GetMousePosition); }
    bool get_isKey();
    bool get_isMouse();
    int32_t GetHashCode();
    bool Equals(ScriptObject* other);
    ScriptString* ToString();
    static Event* get_current() { return s_Current; }
    static void set_current(Event* value);
    static void Internal_MakeMasterEventCurrent();
    TEVLO_EVENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_EVENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The event's internal calls, derived from its member list.
InternalCallGroup GetEventBindings();

struct GUIContent : ScriptObject
{
    ScriptString* m_Text;
    Texture* m_Image;
    ScriptString* m_Tooltip;
    static inline GUIContent* s_Text = nullptr;
    static inline GUIContent* s_Image = nullptr;
    static inline GUIContent* s_TextImage = nullptr;
    static inline GUIContent* none = nullptr;

    void Construct();
    void ConstructWithText(ScriptString* text);
    void ConstructCopy(GUIContent* src);
    static void StaticConstruct();
    static void EnsureStatics();
    ScriptString* get_text() { return m_Text; }
    void set_text(ScriptString* value) { m_Text = value; }
    static GUIContent* Temp(ScriptString* t);
    static GUIContent* TempImage(Texture* i);
    static void ClearStaticCache();
};

struct GUIStyle;
struct GUIStyleState : ScriptObject
{
    void* m_Ptr;
    GUIStyle* m_SourceStyle;
    Texture2D* m_BackgroundInternal;

    void Construct();
    void ConstructFromStyle(GUIStyle* style, void* source);
    void Finalize();
    Texture2D* get_background() { return m_BackgroundInternal; }
    void set_background(Texture2D* value);
    Color get_textColor();
    void set_textColor(Color value);
    void RefreshAssetReference();
};

struct RectOffset : ScriptObject
{
    void* m_Ptr;
    GUIStyle* m_SourceStyle;

    void Construct();
    void ConstructWithValues(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void ConstructFromStyle(GUIStyle* style, void* source);
    void Finalize();
    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    Rect Remove(Rect rect);
    ScriptString* ToString();
};

struct GUIStyle : ScriptObject
{
    void* m_Ptr;
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    Font* m_FontInternal;
    static inline bool showKeyboardFocus = true;
    static inline GUIStyle* s_None = nullptr;

    void Construct();
    void Finalize();
    void InternalOnAfterDeserialize();
    ScriptString* get_name();
    void set_name(ScriptString* value);
    GUIStyleState* State(int index);
    GUIStyleState* get_normal() { return State(0); }
    GUIStyleState* get_hover() { return State(1); }
    GUIStyleState* get_active() { return State(2); }
    GUIStyleState* get_focused() { return State(3); }
    GUIStyleState* get_onNormal() { return State(4); }
    GUIStyleState* get_onHover() { return State(5); }
    GUIStyleState* get_onActive() { return State(6); }
    GUIStyleState* get_onFocused() { return State(7); }
    RectOffset* Offset(int index);
    RectOffset* get_border() { return Offset(0); }
    RectOffset* get_margin() { return Offset(1); }
    RectOffset* get_padding() { return Offset(2); }
    ImagePosition get_imagePosition();
    void set_alignment(TextAnchor value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    void set_contentOffset(Vector2 value);
    float get_fixedWidth();
    float get_fixedHeight();
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    void set_fontSize(int32_t value);
    void set_fontStyle(FontStyle value);
    float get_lineHeight();
    bool get_isHeightDependantOnWidth();
    void Draw(Rect position, GUIContent* content, int32_t controlID);
    void DrawOn(Rect position, GUIContent* content, int32_t controlID, bool on);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    void CreateObjectReferences();
    static void SetDefaultFont(Font* font);
    static GUIStyle* get_none();
    static GUIStyle* op_Implicit(ScriptString* str);
    ScriptString* ToString();
};

struct GUISettings : ScriptObject
{
    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
    void Construct();
};

struct SkinChangedDelegate : ScriptMulticastDelegate
{
    void Invoke();
};

struct GUISkin : ScriptableObject
{
    Font* m_Font;
    GUIStyle* m_box;
    GUIStyle* m_button;
    GUIStyle* m_toggle;
    GUIStyle* m_label;
    GUIStyle* m_textField;
    GUIStyle* m_textArea;
    GUIStyle* m_window;
    GUIStyle* m_horizontalSlider;
    GUIStyle* m_horizontalSliderThumb;
    GUIStyle* m_verticalSlider;
    GUIStyle* m_verticalSliderThumb;
    GUIStyle* m_horizontalScrollbar;
    GUIStyle* m_horizontalScrollbarThumb;
    GUIStyle* m_horizontalScrollbarLeftButton;
    GUIStyle* m_horizontalScrollbarRightButton;
    GUIStyle* m_verticalScrollbar;
    GUIStyle* m_verticalScrollbarThumb;
    GUIStyle* m_verticalScrollbarUpButton;
    GUIStyle* m_verticalScrollbarDownButton;
    GUIStyle* m_ScrollView;
    ScriptArrayOf<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    static inline GUISkin* current = nullptr;
    static inline GUIStyle* ms_Error = nullptr;
    static inline SkinChangedDelegate* m_SkinChanged = nullptr;

    void Construct();
    void OnEnable();
    void Apply();
    void BuildStyleCache();
    GUIStyle* GetStyle(ScriptString* styleName);
    GUIStyle* FindStyle(ScriptString* styleName);
    void MakeCurrent();
    Font* get_font() { return m_Font; }
    void set_font(Font* value);
    GUIStyle* get_box() { return m_box; }
    GUIStyle* get_button() { return m_button; }
    GUIStyle* get_toggle() { return m_toggle; }
    GUIStyle* get_label() { return m_label; }
    GUIStyle* get_textField() { return m_textField; }
    GUIStyle* get_textArea() { return m_textArea; }
    GUIStyle* get_window() { return m_window; }
    GUIStyle* get_horizontalSlider() { return m_horizontalSlider; }
    GUIStyle* get_horizontalSliderThumb() { return m_horizontalSliderThumb; }
    GUIStyle* get_verticalSlider() { return m_verticalSlider; }
    GUIStyle* get_verticalSliderThumb() { return m_verticalSliderThumb; }
    GUIStyle* get_horizontalScrollbar() { return m_horizontalScrollbar; }
    GUIStyle* get_verticalScrollbar() { return m_verticalScrollbar; }
    GUIStyle* get_scrollView() { return m_ScrollView; }
    ScriptArrayOf<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    void set_customStyles(ScriptArrayOf<GUIStyle*>* value);
    GUISettings* get_settings() { return m_Settings; }
    static GUIStyle* get_error();
};

struct InternalDrawTextureArguments
{
    Rect screenRect;
    Texture* texture;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    Color32 color;
    Material* mat;
};

struct Graphics : ScriptObject
{
    static void DrawTexture(InternalDrawTextureArguments* arguments);
};

struct WindowFunction : ScriptMulticastDelegate
{
    void Invoke(int32_t id);
};

struct GUI : ScriptObject
{
    static inline GUISkin* s_Skin = nullptr;
    static inline int32_t boxHash = 0;
    static inline int32_t toggleHash = 0;

    static void StaticConstruct();
    static GUISkin* get_skin();
    static void set_skin(GUISkin* value);
    static Color get_color();
    static void set_color(Color value);
    static void set_backgroundColor(Color value);
    static void set_changed(bool value);
    static void set_enabled(bool value);
    static void set_depth(int32_t value);
    static void Label(Rect position, ScriptString* text);
    static void LabelStyled(Rect position, ScriptString* text, GUIStyle* style);
    static void LabelContent(Rect position, GUIContent* content, GUIStyle* style);
    static void DrawTexture(Rect position, Texture* image);
    static void DrawTextureFull(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect);
    static void Box(Rect position, GUIContent* content, GUIStyle* style);
    static bool Button(Rect position, ScriptString* text);
    static bool ButtonContent(Rect position, GUIContent* content, GUIStyle* style);
    static bool Toggle(Rect position, bool value, ScriptString* text);
    static bool ToggleContent(Rect position, bool value, GUIContent* content, GUIStyle* style);
    static Rect Window(int32_t id, Rect clientRect, WindowFunction* func, ScriptString* text);
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width, float height,
        GUIStyle* style);
    static Material* get_blendMaterial();
    static Material* get_blitMaterial();
};

struct ExitGUIException : ScriptExceptionObject
{
    void Construct();
};

struct GUIUtility : ScriptObject
{
    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;

    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(ScriptExceptionObject* exception);
    static void CheckOnGUI();
    static GUISkin* GetDefaultSkin();
    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlIDRect(int32_t hint, FocusType focus, Rect position);
    static ScriptString* get_systemCopyBuffer();
    static void set_systemCopyBuffer(ScriptString* value);
    static void ExitGUI();
    static int32_t Internal_GetGUIDepth();
};

// The editing model behind a text field, here serving the copy buffer: the
// text, a cursor and a selection end as character indices, and the scroll
// that keeps the cursor inside the field.
struct TextEditor : ScriptObject
{
    GUIContent* content;
    GUIStyle* style;
    Rect position;
    int32_t pos;
    int32_t selectPos;
    bool multiline;
    bool isPasswordField;
    bool m_HasFocus;
    bool hasHorizontalCursorPos;
    int32_t m_iAltCursorPos;
    Vector2 scrollOffset;
    Vector2 graphicalCursorPos;
    bool m_TextHeightPotentiallyChanged;

    void Construct();
    void ClearCursorPos();
    void OnFocus();
    void SelectAll();
    bool DeleteSelection();
    void ReplaceSelection(ScriptString* replace);
    void UpdateScrollOffset();
    void Copy();
    bool Paste();
};

// The native window rectangle calls, for the layout of windows.
Rect IMGUIGetWindowRect(int32_t windowID);
void IMGUIMoveWindow(int32_t windowID, Rect r);

void RegisterIMGUIScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* scriptableObject);
ScriptInternalCallSlot* const* GetIMGUIInternalCallSlots(size_t& count);
} // namespace TevloEngine
