/*
 * Declares the C++ face of the script GUI classes, mostly through member lists that are expanded
 * twice: once inside the struct and once at namespace scope. A public member usually gathers its
 * arguments, passes the address of any value type, and ends in a native call whose body stands in
 * the list. That body works on the shared GUI state or on the native record behind the object's
 * m_Ptr. Styles hand out states and offsets that look into their own record, a skin gathers
 * styles, and the GUI controls take a style for each draw. GUIContent, GUISkin, GUISettings and
 * TextEditor have no native record and keep their data in plain fields.
 */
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

// ScriptClass and ScriptImage are used here only through the pointers that
// RegisterIMGUIScriptClasses takes, so a forward declaration is enough for them.
struct ScriptClass;
struct ScriptImage;
// Two delegates below derive from this type, and a base class must be complete at that point, so
// its definition has to come from one of the included headers; this declaration alone would not
// compile.
struct ScriptMulticastDelegate;

// The immediate-mode GUI as scripts see it in "TevloEngine.dll": the event,
// GUI and its controls, GUIUtility's OnGUI frame, styles, states, offsets,
// content, skins and the automatic layout. Each reaches the native GUI
// through internal calls.
namespace TevloEngine
{
// The values are cast straight from the native event's integer type, in both get_type and
// get_rawType, so a number here has to stay equal to its native counterpart. Reordering the names
// without keeping their numbers would make scripts see the wrong event.
enum class EventType : int32_t
{
    MouseDown = 0, MouseUp = 1, MouseMove = 2, MouseDrag = 3, KeyDown = 4, KeyUp = 5, ScrollWheel = 6, Repaint = 7, Layout = 8,
    DragUpdated = 9, DragPerform = 10, Ignore = 11, Used = 12, ValidateCommand = 13, ExecuteCommand = 14, DragExited = 15,
    ContextClick = 16,
};
// The name scripts see for an event type ("Repaint"); "Unknown" outside the
// enumeration.
const char* EventTypeName(int32_t type);

// Each named value apart from None is a single bit, so keys held together add up: Shift with Alt
// is 1 | 4 = 5. Test one key with a bitwise and, since comparing the whole value with Shift fails
// as soon as CapsLock (32) is on as well and the value is 33.
enum class EventModifiers : int32_t
{
    None = 0, Shift = 1, Control = 2, Alt = 4, Command = 8, Numeric = 16, CapsLock = 32, FunctionKey = 64,
};
// GetControlID passes this on to the native side as a plain int32_t, so the numbers matter there
// and not just the names.
enum class FocusType : int32_t { Native = 0, Keyboard = 1, Passive = 2 };
// StretchToFill is the default that scripts get for DrawTextureFull, through the
// DefaultValueRecord in GUI's member list that holds its name as text. Renaming the enumerator
// therefore means changing that string too, which the compiler will not point out.
enum class ScaleMode : int32_t { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };
// get_imagePosition casts the style's stored integer to this type without a range check, so these
// numbers must match what the native style holds.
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

// An event object owns one native event and reads its properties from it on each call, with no
// copy in the managed fields. get_rawType returns the type stored in that event, while get_type
// asks the GUI state, which may answer differently for the same event. Code that needs the type as
// the GUI sees it should use get_type.
struct Event : ScriptObject
{
    // Untyped because scripts see it as a raw pointer. It is valid from Init until Cleanup, and
    // the getters go through it, so none of them may run on an object outside that span.
    void* m_Ptr;
    // Shared by all events and null until something sets it, so get_current can return null and
    // callers that may run early have to check.
    static inline Event* s_Current = nullptr;
    static inline Event* s_MasterEvent = nullptr;

    // Init is declared by the list expansion at the end of the struct, yet it can be called here,
    // because bodies written inside a class are compiled as if they stood after it. It makes a new
    // native event, so it must run once per object; a second run would replace the pointer that
    // Cleanup needs.
    void Construct() { Init(); }
    void Finalize() { Cleanup(); }
    // The native call returns nothing and writes through a Vector2 pointer. ScriptOutValue
    // supplies the place to write to and turns the call into a plain return value.
    Vector2 get_mousePosition() { return ScriptOutValue(this, &Event::Internal_GetMousePosition); }
    bool get_isKey();
    bool get_isMouse();
    int32_t GetHashCode();
    bool Equals(ScriptObject* other);
    ScriptString* ToString();
    static Event* get_current() { return s_Current; }
    // The current event is known in two places: s_Current, which get_current reads, and the
    // pointer in the GUI state, which Internal_SetNativeEvent replaces. A change to how the event
    // is switched must keep both in step, or scripts would read one event while the native
    // controls handle another.
    static void set_current(Event* value);
    static void Internal_MakeMasterEventCurrent();
    // Declares the members whose bodies stand in the list, such as Init, Cleanup and get_type,
    // which are written nowhere else in the struct. The row kinds have their members written by
    // hand above, so a new row needs both a list entry and a declaration here.
    TEVLO_EVENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
// The same list expanded at namespace scope, outside the struct. As both expansions read one list,
// a changed signature reaches the member and its entry together, and a hand-written member that no
// longer agrees with its row has to be changed along with it.
TEVLO_EVENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The event's internal calls, derived from its member list.
InternalCallGroup GetEventBindings();
// The internal calls of GUI, Graphics, GUIUtility, GUILayoutUtility,
// GUIStyle, GUIStyleState and RectOffset, derived from their member lists.
InternalCallGroup GetIMGUIBindings();

// Plain managed data with no native record, so it needs neither Init nor Cleanup. The native
// controls receive a pointer to this object itself, not its text and image one by one.
struct GUIContent : ScriptObject
{
    ScriptString* m_Text;
    Texture* m_Image;
    ScriptString* m_Tooltip;
    // The statics start null, so code that uses them has to be sure they are filled first. They
    // are shared by the whole process, and a change made through one of them is seen by every
    // holder of that object.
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
    // Stores the reference without copying it or replacing null, so get_text gives back null after
    // a null was set, and readers of m_Text have to allow for that.
    void set_text(ScriptString* value) { m_Text = value; }
    // Temp and TempImage are two names because they differ in what they take, a string or a
    // texture. A caller should treat the result as good for the call at hand and build its own
    // GUIContent for anything it wants to keep.
    static GUIContent* Temp(ScriptString* t);
    static GUIContent* TempImage(Texture* i);
    static void ClearStaticCache();
};

// Styles and their states and offsets point at each other, so one side has to be declared ahead.
// Pointers are all that the two structs below need from it.
struct GUIStyle;

// The members of GUIStyleState, GUIStyle and RectOffset in the order of their
// method rows; the bodies of their internal calls are expanded in
// IMGUIBindings.cpp over the native styles. A state or an offset that a
// style hands out points into the style's native record (m_SourceStyle set);
// one made by a script owns its record, made by Init and freed by Cleanup,
// which only the constructor and the finalizer call.
#define TEVLO_GUI_STYLE_STATE_MEMBERS(X) \
    X(GUIStyleState, NativeCall, Private, void, Init, (), (), { NewNativeStyleState(self); }) \
    X(GUIStyleState, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(GUIStyleState, NamedRow, Private, void, ConstructFromStyle, (GUIStyle * style, void* source), (style, source), .ctor) \
    X(GUIStyleState, NativeCall, Private, void, Cleanup, (), (), { DeleteNativeStyleState(self); }) \
    X(GUIStyleState, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(GUIStyleState, Row, Public, Texture2D*, get_background, (), ()) \
    X(GUIStyleState, NativeCall, Private, void, SetBackgroundInternal, (Texture2D * value), (value), { SetStateBackground(self, value); }) \
    X(GUIStyleState, NativeCall, Private, Texture2D*, GetBackgroundInternal, (), (), { return StateBackground(self); }) \
    X(GUIStyleState, Row, Public, void, set_background, (Texture2D * value), (value)) \
    X(GUIStyleState, NativeCall, Private, void, INTERNAL_set_textColor, (Color * value), (value), \
        { StateOf(self).m_TextColor = ScriptValueAs<ColorRGBAf>(ScriptingNullCheck(value)); }) \
    X(GUIStyleState, Row, Public, void, set_textColor, (Color value), (value)) \
    X(GUIStyleState, Row, Private, void, RefreshAssetReference, (), ())

struct GUIStyleState : ScriptObject
{
    // Either a record of this object's own or an address inside a style's record; the pointer
    // itself does not tell which. m_SourceStyle does, and any code that frees or replaces the
    // record has to look at it first.
    void* m_Ptr;
    // Null when the state was made by a script. When set, it names the style whose record m_Ptr
    // looks into, so m_Ptr is good only as long as that style's native record exists.
    GUIStyle* m_SourceStyle;
    // A managed copy of the background reference, kept beside the one in the native record.
    // get_background reads this copy alone, so a texture changed on the native side shows up in
    // scripts only after RefreshAssetReference.
    Texture2D* m_BackgroundInternal;

    void Construct() { Init(); }
    // Takes the place of Init: source is an address inside the style's record, so no record is
    // made here and none may be freed later for this object.
    void ConstructFromStyle(GUIStyle* style, void* source);
    // Unlike Event's finalizer this one has two cases to tell apart. Cleanup is right for a record
    // made by Init, but a borrowed one lies inside the style's record and would be freed in the
    // middle of it.
    void Finalize();
    Texture2D* get_background() { return m_BackgroundInternal; }
    // Two places hold the background, m_BackgroundInternal and the native state that
    // SetBackgroundInternal writes. Both have to receive the value: the first is what scripts read
    // back, the second is what the native style holds.
    void set_background(Texture2D* value);
    // The address is that of the by-value parameter and dies when the setter returns. That is
    // enough, because the native body copies the colour into m_TextColor during the call and keeps
    // no pointer.
    void set_textColor(Color value) { INTERNAL_set_textColor(&value); }
    // Brings the managed copy back in line with the native record. It goes one way, from native to
    // managed, and so drops a value that was stored in the field alone.
    void RefreshAssetReference() { m_BackgroundInternal = GetBackgroundInternal(); }
    TEVLO_GUI_STYLE_STATE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_STYLE_STATE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_RECT_OFFSET_MEMBERS(X) \
    X(RectOffset, NativeCall, Private, void, Init, (), (), { NewNativeOffset(self); }) \
    X(RectOffset, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(RectOffset, NamedRow, Public, void, ConstructWithValues, (int32_t left, int32_t right, int32_t top, int32_t bottom), \
        (left, right, top, bottom), .ctor) \
    X(RectOffset, NamedRow, Private, void, ConstructFromStyle, (GUIStyle * style, void* source), (style, source), .ctor) \
    X(RectOffset, NativeCall, Private, void, Cleanup, (), (), { DeleteNativeOffset(self); }) \
    X(RectOffset, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(RectOffset, Call, Public, int32_t, get_left, (), (), { return OffsetOf(self).m_Left; }) \
    X(RectOffset, Call, Public, void, set_left, (int32_t value), (value), { OffsetOf(self).m_Left = value; }) \
    X(RectOffset, Call, Public, int32_t, get_right, (), (), { return OffsetOf(self).m_Right; }) \
    X(RectOffset, Call, Public, void, set_right, (int32_t value), (value), { OffsetOf(self).m_Right = value; }) \
    X(RectOffset, Call, Public, int32_t, get_top, (), (), { return OffsetOf(self).m_Top; }) \
    X(RectOffset, Call, Public, void, set_top, (int32_t value), (value), { OffsetOf(self).m_Top = value; }) \
    X(RectOffset, Call, Public, int32_t, get_bottom, (), (), { return OffsetOf(self).m_Bottom; }) \
    X(RectOffset, Call, Public, void, set_bottom, (int32_t value), (value), { OffsetOf(self).m_Bottom = value; }) \
    X(RectOffset, Call, Public, int32_t, get_horizontal, (), (), { return OffsetHorizontal(self); }) \
    X(RectOffset, Call, Public, int32_t, get_vertical, (), (), { return OffsetVertical(self); }) \
    X(RectOffset, NativeStaticCall, Private, Rect, INTERNAL_CALL_Remove, (RectOffset * self, Rect * rect), (self, rect), \
        { return RemoveOffset(self, rect); }) \
    X(RectOffset, Row, Public, Rect, Remove, (Rect rect), (rect)) \
    X(RectOffset, Row, PublicVirtual, ScriptString*, ToString, (), ())

struct RectOffset : ScriptObject
{
    // The four edges live in this record and not in the object, and setters write to it directly.
    // On an offset borrowed from a style, set_left(4) therefore changes the m_Left of that style
    // at once, with no need to assign the offset back.
    void* m_Ptr;
    GUIStyle* m_SourceStyle;

    void Construct() { Init(); }
    // In scripts this, Construct and ConstructFromStyle are all constructors; only the C++ names
    // differ, since the list gives each the name .ctor. The argument order is left, right, top,
    // bottom, so the two horizontal edges come first and 1, 2, 3, 4 puts 3 at the top.
    void ConstructWithValues(int32_t left, int32_t right, int32_t top, int32_t bottom);
    void ConstructFromStyle(GUIStyle* style, void* source);
    // Has to keep the same rule as GUIStyleState's finalizer: free the record only if
    // m_SourceStyle is null, since otherwise it is part of a style's record.
    void Finalize();
    // Passes this explicitly because the native call is static in the list and takes the offset as
    // its first argument. The rectangle is a by-value copy, so the caller's own rectangle stays as
    // it was and the result is the return value.
    Rect Remove(Rect rect) { return INTERNAL_CALL_Remove(this, &rect); }
    ScriptString* ToString();
    TEVLO_RECT_OFFSET_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_RECT_OFFSET_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_GUI_STYLE_MEMBERS(X) \
    X(GUIStyle, NativeCall, Private, void, Init, (), (), { NewNativeStyle(self); }) \
    X(GUIStyle, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(GUIStyle, NativeCall, Private, void, Cleanup, (), (), { DeleteNativeStyle(self); }) \
    X(GUIStyle, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(GUIStyle, Row, Private, void, InternalOnAfterDeserialize, (), ()) \
    X(GUIStyle, Call, Public, ScriptString*, get_name, (), (), { return ScriptingStringNew(StyleOf(self).m_Name.c_str()); }) \
    X(GUIStyle, Call, Public, void, set_name, (ScriptString * value), (value), { SetStyleName(self, value); }) \
    X(GUIStyle, NativeCall, Private, void*, GetStyleStatePtr, (int32_t index), (index), { return StyleStatePtr(self, index); }) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_normal, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_hover, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_active, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_focused, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_onNormal, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_onHover, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_onActive, (), ()) \
    X(GUIStyle, Row, Public, GUIStyleState*, get_onFocused, (), ()) \
    X(GUIStyle, NativeCall, Private, void*, GetRectOffsetPtr, (int32_t index), (index), { return StyleOffsetPtr(self, index); }) \
    X(GUIStyle, Row, Public, RectOffset*, get_border, (), ()) \
    X(GUIStyle, Row, Public, RectOffset*, get_margin, (), ()) \
    X(GUIStyle, Row, Public, RectOffset*, get_padding, (), ()) \
    X(GUIStyle, Call, Public, ImagePosition, get_imagePosition, (), (), { return ImagePosition(StyleOf(self).m_ImagePosition); }) \
    X(GUIStyle, Call, Public, void, set_alignment, (TextAnchor value), (value), { StyleOf(self).m_Alignment = int32_t(value); }) \
    X(GUIStyle, Call, Public, bool, get_wordWrap, (), (), { return StyleOf(self).m_WordWrap; }) \
    X(GUIStyle, Call, Public, void, set_wordWrap, (bool value), (value), { StyleOf(self).m_WordWrap = value; }) \
    X(GUIStyle, NativeCall, Private, void, INTERNAL_set_contentOffset, (Vector2 * value), (value), \
        { StyleOf(self).m_ContentOffset = ScriptValueAs<Vector2f>(ScriptingNullCheck(value)); }) \
    X(GUIStyle, Row, Public, void, set_contentOffset, (Vector2 value), (value)) \
    X(GUIStyle, Call, Public, float, get_fixedWidth, (), (), { return StyleOf(self).m_FixedWidth; }) \
    X(GUIStyle, Call, Public, float, get_fixedHeight, (), (), { return StyleOf(self).m_FixedHeight; }) \
    X(GUIStyle, Call, Public, bool, get_stretchWidth, (), (), { return StyleOf(self).m_StretchWidth; }) \
    X(GUIStyle, Call, Public, void, set_stretchWidth, (bool value), (value), { StyleOf(self).m_StretchWidth = value; }) \
    X(GUIStyle, Call, Public, bool, get_stretchHeight, (), (), { return StyleOf(self).m_StretchHeight; }) \
    X(GUIStyle, Call, Public, void, set_stretchHeight, (bool value), (value), { StyleOf(self).m_StretchHeight = value; }) \
    X(GUIStyle, Call, Public, void, set_fontSize, (int32_t value), (value), { StyleOf(self).m_FontSize = value; }) \
    X(GUIStyle, Call, Public, void, set_fontStyle, (FontStyle value), (value), { StyleOf(self).m_FontStyle = int32_t(value); }) \
    X(GUIStyle, NativeCall, Private, Font*, GetFontInternal, (), (), { return StyleFont(self); }) \
    X(GUIStyle, NativeStaticCall, Private, float, Internal_GetLineHeight, (void* target), (target), \
        { return StyleLineHeight(target); }) \
    X(GUIStyle, Row, Public, float, get_lineHeight, (), ()) \
    X(GUIStyle, Row, Public, bool, get_isHeightDependantOnWidth, (), ()) \
    X(GUIStyle, NativeStaticCall, Private, void, INTERNAL_CALL_Internal_Draw2, \
        (void* style, Rect * position, GUIContent * content, int32_t controlID, bool on), (style, position, content, controlID, on), \
        { DrawStyle(style, position, content, controlID, on); }) \
    X(GUIStyle, Row, Public, void, Draw, (Rect position, GUIContent * content, int32_t controlID), (position, content, controlID)) \
    X(GUIStyle, Record, , , , , , ExcludeFromDocsRecord()) \
    X(GUIStyle, NamedRow, Public, void, DrawOn, (Rect position, GUIContent * content, int32_t controlID, bool on), \
        (position, content, controlID, on), Draw) \
    X(GUIStyle, Record, , , , , , DefaultValueRecord("false"), 3) \
    X(GUIStyle, Row, Public, Vector2, CalcSize, (GUIContent * content), (content)) \
    X(GUIStyle, Row, Public, float, CalcHeight, (GUIContent * content, float width), (content, width)) \
    X(GUIStyle, Row, Public, void, CalcMinMaxWidth, (GUIContent * content, float* minWidth, float* maxWidth), (content, minWidth, maxWidth)) \
    X(GUIStyle, Row, Public, Vector2, GetCursorPixelPosition, (Rect position, GUIContent * content, int32_t cursorStringIndex), \
        (position, content, cursorStringIndex)) \
    X(GUIStyle, Row, Private, void, CreateObjectReferences, (), ()) \
    X(GUIStyle, StaticCall, Private, void, SetDefaultFont, (Font * font), (font), { SetDefaultStyleFont(font); }) \
    X(GUIStyle, NativeStaticCall, Private, void, INTERNAL_CALL_Internal_GetCursorPixelPosition, \
        (void* target, Rect * position, GUIContent * content, int32_t cursorStringIndex, Vector2 * out), \
        (target, position, content, cursorStringIndex, out), { WriteCursorPixelPosition(target, position, content, cursorStringIndex, out); }) \
    X(GUIStyle, NativeStaticCall, Private, void, Internal_CalcSize, (void* target, GUIContent * content, Vector2 * out), (target, content, out), \
        { WriteStyleSize(target, content, out); }) \
    X(GUIStyle, NativeStaticCall, Private, float, Internal_CalcHeight, (void* target, GUIContent * content, float width), \
        (target, content, width), { return StyleHeight(target, content, width); }) \
    X(GUIStyle, NativeStaticCall, Private, void, Internal_CalcMinMaxWidth, \
        (void* target, GUIContent * content, float* minWidth, float* maxWidth), (target, content, minWidth, maxWidth), \
        { WriteStyleMinMaxWidth(target, content, minWidth, maxWidth); }) \
    X(GUIStyle, StaticRow, Public, GUIStyle*, get_none, (), ()) \
    X(GUIStyle, StaticRow, Public, GUIStyle*, op_Implicit, (ScriptString * str), (str)) \
    X(GUIStyle, Row, PublicVirtual, ScriptString*, ToString, (), ())

struct GUIStyle : ScriptObject
{
    // The style owns this record without exception, which is why Finalize can call Cleanup without
    // a test. The states and offsets it handed out look into the same memory and must not be used
    // once it is gone.
    void* m_Ptr;
    // Managed wrappers for the eight states, while the data itself sits in the native record.
    // Keeping the wrappers here lets a style hand out the same object again instead of a new one
    // for each request.
    GUIStyleState* m_Normal;
    GUIStyleState* m_Hover;
    GUIStyleState* m_Active;
    GUIStyleState* m_Focused;
    GUIStyleState* m_OnNormal;
    GUIStyleState* m_OnHover;
    GUIStyleState* m_OnActive;
    GUIStyleState* m_OnFocused;
    // These four fields stand in the order border, padding, margin, overflow, but Offset counts
    // border 0, margin 1, padding 2. An index must therefore not be used to step through the
    // fields from m_Border.
    RectOffset* m_Border;
    RectOffset* m_Padding;
    RectOffset* m_Margin;
    RectOffset* m_Overflow;
    // The managed side of the style's font, next to the native reference that GetFontInternal
    // returns. After the native font changes, the two agree again only once this field is
    // refreshed from that call.
    Font* m_FontInternal;
    // Static, so it switches the behaviour for all styles at once and not for a single one.
    static inline bool showKeyboardFocus = true;
    static inline GUIStyle* s_None = nullptr;

    void Construct() { Init(); }
    void Finalize() { Cleanup(); }
    void InternalOnAfterDeserialize();
    // Valid indices are 0 to 7, in the order of the getters below. The first four are the plain
    // states and the next four their counterparts for a control that is on, so adding 4 goes from
    // one to the other: hover is 1 and onHover is 1 + 4 = 5. The same index goes to
    // GetStyleStatePtr, so both must agree on the order.
    GUIStyleState* State(int index);
    GUIStyleState* get_normal() { return State(0); }
    GUIStyleState* get_hover() { return State(1); }
    GUIStyleState* get_active() { return State(2); }
    GUIStyleState* get_focused() { return State(3); }
    GUIStyleState* get_onNormal() { return State(4); }
    GUIStyleState* get_onHover() { return State(5); }
    GUIStyleState* get_onActive() { return State(6); }
    GUIStyleState* get_onFocused() { return State(7); }
    // Uses the numbering of GetRectOffsetPtr. The getters shown use 0 to 2, with margin before
    // padding.
    RectOffset* Offset(int index);
    RectOffset* get_border() { return Offset(0); }
    RectOffset* get_margin() { return Offset(1); }
    RectOffset* get_padding() { return Offset(2); }
    // The native call copies the vector into the record before it returns, so passing the address
    // of the parameter is enough.
    void set_contentOffset(Vector2 value) { INTERNAL_set_contentOffset(&value); }
    // Internal_GetLineHeight is static and takes the native record, not the managed style. The
    // other static calls with a void pointer named target or style work the same way, so m_Ptr is
    // what has to be passed; handing over the object would still compile, as any object pointer
    // converts to void*.
    float get_lineHeight();
    bool get_isHeightDependantOnWidth();
    // Scripts see this and DrawOn as two overloads of Draw. This one has no on argument and the
    // native draw call needs one, so it has to supply the value itself, which the list documents
    // as false.
    void Draw(Rect position, GUIContent* content, int32_t controlID);
    // The default value in the member list is tied to a parameter by its position, counted from 0:
    // position is 0, content 1, controlID 2 and on 3, hence DefaultValueRecord("false"), 3. Adding
    // or moving a parameter means changing that number as well.
    void DrawOn(Rect position, GUIContent* content, int32_t controlID, bool on);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    // Both results come back through pointers that are handed on to a native call, so the caller
    // has to supply two valid floats.
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    void CreateObjectReferences();
    // Starts out as a null s_None, so the shared style has to be made before it can be returned.
    // It is one object for all callers, and setting a property on it changes it for everyone.
    static GUIStyle* get_none();
    // The C# operator that lets a script pass a style name where a GUIStyle is expected. A name on
    // its own says nothing about its skin, so the result depends on which skin is current at the
    // moment of the conversion.
    static GUIStyle* op_Implicit(ScriptString* str);
    ScriptString* ToString();
    TEVLO_GUI_STYLE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_STYLE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct GUISettings : ScriptObject
{
    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
    void Construct();
};

// Carries no argument, so a listener learns that the skin changed but has to read GUISkin::current
// to find out which one it is.
struct SkinChangedDelegate : ScriptMulticastDelegate
{
    void Invoke();
};

// Holds twenty built-in styles in fields of their own and any number of further ones in
// m_CustomStyles. Lookups by name go through a cache that BuildStyleCache makes from both, so a
// change to either has to be followed by a rebuild before GetStyle or FindStyle can find it.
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
    // One skin is current for the whole process. MakeCurrent changes it, and code that stores a
    // style found through it may hold on to a style of a skin that has since been replaced.
    static inline GUISkin* current = nullptr;
    static inline GUIStyle* ms_Error = nullptr;
    // Static in spite of its prefix: one delegate serves all skins. It is null as long as nobody
    // has subscribed, so it must be tested before Invoke.
    static inline SkinChangedDelegate* m_SkinChanged = nullptr;

    void Construct();
    void OnEnable();
    void Apply();
    void BuildStyleCache();
    // Takes the same name as FindStyle, but the two treat an unknown name differently: FindStyle
    // is the one to use when the style may be absent and the caller wants to test for null.
    GUIStyle* GetStyle(ScriptString* styleName);
    GUIStyle* FindStyle(ScriptString* styleName);
    void MakeCurrent();
    Font* get_font() { return m_Font; }
    // Written out of line because a font concerns more than its field: SetDefaultFont passes the
    // font to the native styles, and that has to happen when this skin is the current one.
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
    GUIStyle* get_horizontalScrollbarThumb() { return m_horizontalScrollbarThumb; }
    GUIStyle* get_horizontalScrollbarLeftButton() { return m_horizontalScrollbarLeftButton; }
    GUIStyle* get_horizontalScrollbarRightButton() { return m_horizontalScrollbarRightButton; }
    GUIStyle* get_verticalScrollbar() { return m_verticalScrollbar; }
    GUIStyle* get_verticalScrollbarThumb() { return m_verticalScrollbarThumb; }
    GUIStyle* get_verticalScrollbarUpButton() { return m_verticalScrollbarUpButton; }
    GUIStyle* get_verticalScrollbarDownButton() { return m_verticalScrollbarDownButton; }
    GUIStyle* get_scrollView() { return m_ScrollView; }
    // Each stores its style and applies the skin again.
    void set_box(GUIStyle* value) { SetStyle(m_box, value); }
    void set_button(GUIStyle* value) { SetStyle(m_button, value); }
    void set_toggle(GUIStyle* value) { SetStyle(m_toggle, value); }
    void set_label(GUIStyle* value) { SetStyle(m_label, value); }
    void set_textField(GUIStyle* value) { SetStyle(m_textField, value); }
    void set_textArea(GUIStyle* value) { SetStyle(m_textArea, value); }
    void set_window(GUIStyle* value) { SetStyle(m_window, value); }
    void set_horizontalSlider(GUIStyle* value) { SetStyle(m_horizontalSlider, value); }
    void set_horizontalSliderThumb(GUIStyle* value) { SetStyle(m_horizontalSliderThumb, value); }
    void set_verticalSlider(GUIStyle* value) { SetStyle(m_verticalSlider, value); }
    void set_verticalSliderThumb(GUIStyle* value) { SetStyle(m_verticalSliderThumb, value); }
    void set_horizontalScrollbar(GUIStyle* value) { SetStyle(m_horizontalScrollbar, value); }
    void set_horizontalScrollbarThumb(GUIStyle* value) { SetStyle(m_horizontalScrollbarThumb, value); }
    void set_horizontalScrollbarLeftButton(GUIStyle* value) { SetStyle(m_horizontalScrollbarLeftButton, value); }
    void set_horizontalScrollbarRightButton(GUIStyle* value) { SetStyle(m_horizontalScrollbarRightButton, value); }
    void set_verticalScrollbar(GUIStyle* value) { SetStyle(m_verticalScrollbar, value); }
    void set_verticalScrollbarThumb(GUIStyle* value) { SetStyle(m_verticalScrollbarThumb, value); }
    void set_verticalScrollbarUpButton(GUIStyle* value) { SetStyle(m_verticalScrollbarUpButton, value); }
    void set_verticalScrollbarDownButton(GUIStyle* value) { SetStyle(m_verticalScrollbarDownButton, value); }
    void set_scrollView(GUIStyle* value) { SetStyle(m_ScrollView, value); }
    // The styles a lookup by name finds, each once: the built-in ones in
    // the cache's order, a custom style in the place of the style of its
    // name (in any letter case), other custom styles after them.
    IEnumeratorObject* GetEnumerator();

    // The enumerator GetEnumerator hands out, over a copy of the styles.
    struct StyleEnumerator : ScriptObject
    {
        // As this is a copy, setting a style on the skin during a walk neither disturbs the walk
        // nor shows up in it.
        ScriptArrayOf<GUIStyle*>* m_Styles;
        // Stands before the first style at -1, so MoveNext has to be called before get_Current.
        // With two styles it goes from -1 to 0, then to 1, and the next MoveNext has to report the
        // end.
        int32_t m_CurrentIndex;

        bool MoveNext();
        ScriptObject* get_Current();
        // Goes back to the position before the first style, not onto it, so the loop after a reset
        // starts with MoveNext like a fresh one. The copy of the styles is kept and not made
        // again.
        void Reset() { m_CurrentIndex = -1; }
    };
    ScriptArrayOf<GUIStyle*>* get_customStyles() { return m_CustomStyles; }
    // The array is stored apart from the built-in styles, but its names take part in the same
    // lookup, so replacing it calls for the same renewed Apply as the single setters. Changing an
    // element of the array from get_customStyles skips this setter and with it that step.
    void set_customStyles(ScriptArrayOf<GUIStyle*>* value);
    GUISettings* get_settings() { return m_Settings; }
    static GUIStyle* get_error();

private:
    // Takes the field by reference, as a plain pointer parameter would change only a local copy
    // and leave the skin as it was. There is no test for null or for an unchanged value: either is
    // stored and applied like any other, and setting five styles applies the skin five times.
    void SetStyle(GUIStyle*& field, GUIStyle* value)
    {
        // Stored before Apply, which works from the fields; the other way round it would see the
        // old style and the new one would be missed until the next setter.
        field = value;
        Apply();
    }
};

// The arguments of one texture draw in a single block. Graphics.DrawTexture takes a pointer to it,
// checks that for null and passes on a reference, so the caller can keep the block on its stack
// for the length of the call. It is shared with scripts as one value, so its fields must keep
// their order and types.
struct InternalDrawTextureArguments
{
    Rect screenRect;
    Texture* texture;
    Rect sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    // A Color32, whereas the GUI's tint is a Color, so a caller that draws with the GUI colour has
    // to convert it first.
    Color32 color;
    Material* mat;
};

// Graphics as the GUI reaches it: the texture drawing of GUI.DrawTexture.
#define TEVLO_GRAPHICS_MEMBERS(X) \
    X(Graphics, StaticCall, Private, void, DrawTexture, (InternalDrawTextureArguments * arguments), (arguments), \
        { DrawTextureFromArguments(*ScriptingNullCheck(arguments)); })

struct Graphics : ScriptObject
{
    TEVLO_GRAPHICS_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GRAPHICS_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct GUI;
// The callback that draws a window's contents. It receives just the window's id, so one function
// can serve several windows and tell them apart by it.
struct WindowFunction : ScriptMulticastDelegate
{
    using ScriptDeclaringClass = GUI;
    void Invoke(int32_t id);
};

// GUI's members in the order of its method rows; the controls' internal
// calls, which only the controls' own members make, draw through the native
// GUI state of the OnGUI call under way.
#define TEVLO_GUI_MEMBERS(X) \
    X(GUI, StaticNamedRow, Private, void, StaticConstruct, (), (), .cctor) \
    X(GUI, StaticRow, Public, GUISkin*, get_skin, (), ()) \
    X(GUI, StaticRow, Public, void, set_skin, (GUISkin * value), (value)) \
    X(GUI, NativeStaticCall, Private, void, INTERNAL_get_color, (Color * value), (value), \
        { ScriptValueAs<ColorRGBAf>(ScriptingNullCheck(value)) = GetGUIState().m_Color; }) \
    X(GUI, StaticRow, Public, Color, get_color, (), ()) \
    X(GUI, NativeStaticCall, Private, void, INTERNAL_set_color, (Color * value), (value), \
        { GetGUIState().m_Color = ScriptValueAs<ColorRGBAf>(ScriptingNullCheck(value)); }) \
    X(GUI, StaticRow, Public, void, set_color, (Color value), (value)) \
    X(GUI, NativeStaticCall, Private, void, INTERNAL_set_backgroundColor, (Color * value), (value), \
        { GetGUIState().m_BackgroundColor = ScriptValueAs<ColorRGBAf>(ScriptingNullCheck(value)); }) \
    X(GUI, StaticRow, Public, void, set_backgroundColor, (Color value), (value)) \
    X(GUI, StaticCall, Public, void, set_changed, (bool value), (value), { GetGUIState().m_Changed = value ? 1 : 0; }) \
    X(GUI, StaticCall, Public, void, set_enabled, (bool value), (value), { GetGUIState().m_Enabled = value ? 1 : 0; }) \
    X(GUI, StaticCall, Public, void, set_depth, (int32_t value), (value), { GetGUIState().m_Depth = value; }) \
    X(GUI, NativeStaticCall, Private, void, INTERNAL_CALL_DoLabel, (Rect * position, GUIContent * content, void* style), \
        (position, content, style), { DoLabelControl(position, content, style); }) \
    X(GUI, StaticRow, Public, void, Label, (Rect position, ScriptString * text), (position, text)) \
    X(GUI, StaticNamedRow, Public, void, LabelStyled, (Rect position, ScriptString * text, GUIStyle * style), (position, text, style), Label) \
    X(GUI, StaticNamedRow, Public, void, LabelContent, (Rect position, GUIContent * content, GUIStyle * style), (position, content, style), \
        Label) \
    X(GUI, StaticRow, Public, void, DrawTexture, (Rect position, Texture * image), (position, image)) \
    X(GUI, Record, , , , , , ExcludeFromDocsRecord()) \
    X(GUI, StaticNamedRow, Public, void, DrawTextureFull, \
        (Rect position, Texture * image, ScaleMode scaleMode, bool alphaBlend, float imageAspect), \
        (position, image, scaleMode, alphaBlend, imageAspect), DrawTexture) \
    X(GUI, Record, , , , , , DefaultValueRecord("ScaleMode.StretchToFill"), 2) \
    X(GUI, Record, , , , , , DefaultValueRecord("true"), 3) \
    X(GUI, Record, , , , , , DefaultValueRecord("0"), 4) \
    X(GUI, StaticRow, Public, void, Box, (Rect position, GUIContent * content, GUIStyle * style), (position, content, style)) \
    X(GUI, NativeStaticCall, Private, bool, INTERNAL_CALL_DoButton, (Rect * position, GUIContent * content, void* style), \
        (position, content, style), { return DoButtonControl(position, content, style); }) \
    X(GUI, StaticRow, Public, bool, Button, (Rect position, ScriptString * text), (position, text)) \
    X(GUI, StaticNamedRow, Public, bool, ButtonContent, (Rect position, GUIContent * content, GUIStyle * style), (position, content, style), \
        Button) \
    X(GUI, NativeStaticCall, Private, bool, INTERNAL_CALL_DoToggle, \
        (Rect * position, int32_t id, bool value, GUIContent * content, void* style), (position, id, value, content, style), \
        { return DoToggleControl(position, id, value, content, style); }) \
    X(GUI, StaticRow, Public, bool, Toggle, (Rect position, bool value, ScriptString * text), (position, value, text)) \
    X(GUI, StaticNamedRow, Public, bool, ToggleContent, (Rect position, bool value, GUIContent * content, GUIStyle * style), \
        (position, value, content, style), Toggle) \
    X(GUI, NativeStaticCall, Private, Rect, INTERNAL_CALL_DoWindow, \
        (int32_t id, Rect * clientRect, WindowFunction * func, GUIContent * title, GUIStyle * style, GUISkin * skin, bool forceRectOnLayout), \
        (id, clientRect, func, title, style, skin, forceRectOnLayout), \
        { return DoWindowControl(id, clientRect, func, title, style, skin, forceRectOnLayout); }) \
    X(GUI, StaticRow, Public, Rect, Window, (int32_t id, Rect clientRect, WindowFunction * func, ScriptString * text), \
        (id, clientRect, func, text)) \
    X(GUI, StaticRow, Private, void, CallWindowDelegate, \
        (WindowFunction * func, int32_t id, GUISkin * skin, int32_t forceRect, float width, float height, GUIStyle * style), \
        (func, id, skin, forceRect, width, height, style)) \
    X(GUI, StaticCall, Private, Material*, get_blendMaterial, (), (), \
        { return static_cast<Material*>(ObjectToScriptingObject(GetGUIClipMaterial())); }) \
    X(GUI, StaticCall, Private, Material*, get_blitMaterial, (), (), \
        { return static_cast<Material*>(ObjectToScriptingObject(GetGUIBlitMaterial())); })

// Has no instance state: the members are static, and the values they set live in the native GUI
// state. Colour, enabled, changed and depth therefore act on whatever is drawn next, so the order
// of the calls in a script decides the result.
struct GUI : ScriptObject
{
    // Null until a skin has been chosen, so get_skin has to cope with that instead of returning
    // the field blindly.
    static inline GUISkin* s_Skin = nullptr;
    static inline int32_t boxHash = 0;
    static inline int32_t toggleHash = 0;

    static void StaticConstruct();
    static GUISkin* get_skin();
    static void set_skin(GUISkin* value);
    // The native call writes the colour through a pointer, after a null check, so the getter needs
    // a local Color to receive it before it can return.
    static Color get_color();
    // Overwrites the one value in the GUI state and keeps nothing of the old one. To tint a single
    // control, read get_color first, set the new colour, draw, and then set the old colour back.
    static void set_color(Color value) { INTERNAL_set_color(&value); }
    // Separate from the tint that set_color changes: it has its own field in the GUI state. The
    // member list gives it no getter, so a caller that wants to go back to an earlier value has to
    // remember it itself.
    static void set_backgroundColor(Color value) { INTERNAL_set_backgroundColor(&value); }
    static void Label(Rect position, ScriptString* text);
    static void LabelStyled(Rect position, ScriptString* text, GUIStyle* style);
    static void LabelContent(Rect position, GUIContent* content, GUIStyle* style);
    static void DrawTexture(Rect position, Texture* image);
    // The defaults in the member list go by position from 0, so 2 is scaleMode, 3 is alphaBlend
    // and 4 is imageAspect. DrawTexture with two arguments is the short form of this one and
    // should give the same picture as a call with these defaults.
    static void DrawTextureFull(Rect position, Texture* image, ScaleMode scaleMode, bool alphaBlend, float imageAspect);
    static void Box(Rect position, GUIContent* content, GUIStyle* style);
    // Needs no control ID, because INTERNAL_CALL_DoButton takes none, unlike the toggle's native
    // call.
    static bool Button(Rect position, ScriptString* text);
    static bool ButtonContent(Rect position, GUIContent* content, GUIStyle* style);
    static bool Toggle(Rect position, bool value, ScriptString* text);
    // INTERNAL_CALL_DoToggle wants a control ID, so one has to be fetched first, on every call and
    // in the same order from event to event, or the toggle would lose its identity between them.
    // The state is not kept here: the caller passes value in and has to store the bool that comes
    // back.
    static bool ToggleContent(Rect position, bool value, GUIContent* content, GUIStyle* style);
    // Returns the window's rectangle, which the caller should keep and pass in the next time,
    // since the clientRect parameter is a copy and is not changed for it. The style and skin that
    // the native call also needs are not among the arguments and have to come from the current
    // skin.
    static Rect Window(int32_t id, Rect clientRect, WindowFunction* func, ScriptString* text);
    // The other half of a window: INTERNAL_CALL_DoWindow takes the function, id, skin and style,
    // and this receives them again when the contents are to be drawn. forceRect is an integer
    // here, while the native call takes it as a bool.
    static void CallWindowDelegate(WindowFunction* func, int32_t id, GUISkin* skin, int32_t forceRect, float width, float height,
        GUIStyle* style);
    TEVLO_GUI_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct ExitGUIException : ScriptExceptionObject
{
    // Derives from the script exception type, so it travels like any other script exception and
    // fits EndGUIFromException, which has to tell it from a real error.
    void Construct();
};

// GUIUtility's members in the order of its method rows: the OnGUI frame,
// control IDs, the copy buffer and the default skin.
#define TEVLO_GUI_UTILITY_MEMBERS(X) \
    X(GUIUtility, StaticRow, Private, void, BeginGUI, (int32_t skinMode, int32_t instanceID, int32_t useGUILayout), \
        (skinMode, instanceID, useGUILayout)) \
    X(GUIUtility, StaticRow, Private, void, EndGUI, (int32_t layoutType), (layoutType)) \
    X(GUIUtility, StaticRow, Private, bool, EndGUIFromException, (ScriptExceptionObject * exception), (exception)) \
    X(GUIUtility, StaticRow, Private, void, CheckOnGUI, (), ()) \
    X(GUIUtility, StaticRow, Private, GUISkin*, GetDefaultSkin, (), ()) \
    X(GUIUtility, StaticCall, Public, int32_t, GetControlID, (int32_t hint, FocusType focus), (hint, focus), \
        { return ::GetControlID(GetGUIState(), hint, int32_t(focus)); }) \
    X(GUIUtility, StaticCall, Private, int32_t, INTERNAL_CALL_Internal_GetNextControlID2, (int32_t hint, FocusType focus, Rect * rect), \
        (hint, focus, rect), { return ::GetControlID(GetGUIState(), hint, int32_t(focus), ScriptValueAs<Rectf>(ScriptingNullCheck(rect))); }) \
    X(GUIUtility, StaticNamedRow, Public, int32_t, GetControlIDRect, (int32_t hint, FocusType focus, Rect position), (hint, focus, position), \
        GetControlID) \
    X(GUIUtility, StaticCall, Private, ScriptString*, get_systemCopyBuffer, (), (), { return CopyBufferString(); }) \
    X(GUIUtility, StaticCall, Private, void, set_systemCopyBuffer, (ScriptString * value), (value), { CopyBuffer() = ScriptStringToUtf16(value); }) \
    X(GUIUtility, StaticCall, Private, GUISkin*, Internal_GetDefaultSkin, (int32_t skinMode), (skinMode), { return DefaultSkin(); }) \
    X(GUIUtility, StaticCall, Private, void, Internal_ExitGUI, (), (), {}) \
    X(GUIUtility, StaticRow, Public, void, ExitGUI, (), ()) \
    X(GUIUtility, StaticCall, Private, int32_t, Internal_GetGUIDepth, (), (), { return GetGUIState().m_OnGUIDepth; })

struct GUIUtility : ScriptObject
{
    // Remembered between calls because GetDefaultSkin takes no argument. It has to be stored
    // before the default skin is asked for, otherwise the mode of the previous OnGUI frame is
    // used.
    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;

    // Opens an OnGUI frame, and each call has to be matched by one end: EndGUI after a normal run
    // or EndGUIFromException after a script exception. A missing end would leave the frame's state
    // behind for the next object.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    // The bool tells the caller whether the exception has been dealt with, so an exit that a
    // script asked for need not be reported as an error.
    static bool EndGUIFromException(ScriptExceptionObject* exception);
    static void CheckOnGUI();
    static GUISkin* GetDefaultSkin() { return Internal_GetDefaultSkin(s_SkinMode); }
    static int32_t GetControlIDRect(int32_t hint, FocusType focus, Rect position)
    {
        // The native side converts the rectangle to its own type during the call, so the address
        // of the parameter is enough. Scripts know this method as an overload of GetControlID; in
        // the member list, ::GetControlID with its leading colons means the free function at
        // global scope and not either of these methods.
        return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, &position);
    }
    // Leaves the running OnGUI by way of an exception, so code after the call is not reached.
    // Internal_ExitGUI has an empty body and does no part of this.
    static void ExitGUI();
    TEVLO_GUI_UTILITY_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_UTILITY_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The editing model behind a text field, here serving the copy buffer: the
// text, a cursor and a selection end as character indices, and the scroll
// that keeps the cursor inside the field.
struct TextEditor : ScriptObject
{
    GUIContent* content;
    GUIStyle* style;
    Rect position;
    // pos and selectPos are two ends in no fixed order, and equal values mean that nothing is
    // selected. With pos 4 and selectPos 1 the selection covers three characters, so code that
    // cuts the text has to sort the two first.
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
    // Returns whether there was a selection to delete, so a caller can fall back to another action
    // if not. Afterwards both ends have to meet at the start of the gap, since the old larger
    // index may lie beyond the shortened text.
    bool DeleteSelection();
    void ReplaceSelection(ScriptString* replace);
    // Has to run after the cursor or the text has moved, because scrollOffset is stored and does
    // not follow pos by itself.
    void UpdateScrollOffset();
    void Copy();
    // Works with the copy buffer that GUIUtility exposes, and returns false when there is nothing
    // to insert, so that the caller can tell an empty buffer from a change to the text.
    bool Paste();
};

// Both class arguments must already exist when this is called, as they serve as parents:
// scriptableObject for GUISkin, the one type here that derives from ScriptableObject, and object
// for the plain classes. A new script class in this namespace has to be added to the registration
// too, or scripts could not find it.
void RegisterIMGUIScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* scriptableObject);
} // namespace TevloEngine
