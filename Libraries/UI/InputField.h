#pragma once
#include <cstdint>
#include "Libraries/UI/Graphic.h"
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/UIInterfaces.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Services/PlatformServicesApi.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"

struct ScriptImage;

namespace TevloEngine
{
struct Event;
struct Coroutine;
} // namespace TevloEngine

// TevloEngine.UI.InputField: a selectable that edits a string shown through
// a separate Text. On a platform with an on-screen keyboard, activation
// opens the keyboard and the field mirrors the keyboard's text every frame;
// elsewhere the field edits in place from the queued key events, with its
// own caret and selection quads on a caret object laid over the text. What
// may be typed follows the content type, the character validation, the
// character limit and the line type.
namespace TevloEngine::UI
{
struct Text;
struct InputField;

// Callback lists with one string argument: end of editing and value change.
struct InputFieldSubmitEvent : Events::TevloEvent
{
};
struct InputFieldOnChangeEvent : Events::TevloEvent
{
};
// The per-character check of user code: (text, index, character) → the
// character to insert, or the zero character to refuse it.
struct InputFieldOnValidateInput : ScriptMulticastDelegate
{
    char16_t Invoke(ScriptString* text, int32_t charIndex, char16_t addedChar);
};

// The caret's blink, resumed once per frame while the field is focused.
struct InputFieldCaretBlink : ScriptObject
{
    InputField* owner;
    int32_t state; // 0 first resume, 1 blinking, -1 finished
    ScriptObject* current;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset();
    void Dispose() { state = -1; }
};

// While a drag holds the pointer outside the text, moves the caret one step
// and then waits the scroll interval of game time before it looks again.
struct InputFieldDragOutside : ScriptObject
{
    InputField* owner;
    EventSystems::PointerEventData* eventData;
    int32_t state; // 0 running, -1 finished
    ScriptObject* current;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset();
    void Dispose() { state = -1; }
};

struct InputField : Selectable
{
    enum ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum InputType : int32_t
    {
        InputStandard = 0,
        AutoCorrect = 1,
        InputPassword = 2,
    };
    enum CharacterValidation : int32_t
    {
        ValidationNone = 0,
        Integer = 1,
        Decimal = 2,
        ValidationAlphanumeric = 3,
        ValidationName = 4,
        ValidationEmailAddress = 5,
    };
    enum LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    enum EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    static constexpr float kHScrollSpeed = 0.05f;
    static constexpr float kVScrollSpeed = 0.1f;
    static ScriptString* kEmailSpecialCharacters;
    static ScriptArrayOf<char16_t>* kSeparators;
    // The one on-screen keyboard of every field, and the field that opened
    // it (by instance ID): only that field reads its text, so no other field
    // shows or reports what is typed into the one being edited.
    static TouchScreenKeyboard* m_Keyboard;
    static int32_t s_KeyboardOwner;

    // Serialized, in this order.
    Text* m_TextComponent;
    Graphic* m_Placeholder;
    ContentType m_ContentType;
    InputType m_InputType;
    char16_t m_AsteriskChar;
    TouchScreenKeyboardType m_KeyboardType;
    LineType m_LineType;
    bool m_HideMobileInput;
    CharacterValidation m_CharacterValidation;
    int32_t m_CharacterLimit;
    InputFieldSubmitEvent* m_EndEdit;
    InputFieldOnChangeEvent* m_OnValueChange;
    InputFieldOnValidateInput* m_OnValidateInput;
    Color m_SelectionColor;
    ScriptString* m_Text;
    float m_CaretBlinkRate;
    // Run time.
    int32_t m_CaretPosition;
    int32_t m_CaretSelectPosition;
    RectTransform* caretRectTrans;
    ScriptArrayOf<UIVertex>* m_CursorVerts;
    TextGenerator* m_InputTextCache;
    CanvasRenderer* m_CachedInputRenderer;
    bool m_PreventFontCallback;
    UIVertexList* m_Vbo;
    bool m_AllowInput;
    bool m_ShouldActivateNextUpdate;
    bool m_UpdateDrag;
    bool m_DragPositionOutOfBounds;
    bool m_CaretVisible;
    InputFieldCaretBlink* m_BlinkCoroutine;
    float m_BlinkStartTime;
    int32_t m_DrawStart;
    int32_t m_DrawEnd;
    InputFieldDragOutside* m_DragCoroutine;
    ScriptString* m_OriginalText;
    bool m_WasCanceled;
    bool m_HasDoneFocusTransition;
    Event* m_ProcessingEvent;
    Events::TevloAction* m_MarkDirtyCallback;
    Events::TevloAction* m_UpdateLabelCallback;

    void Construct();
    static void StaticConstruct();

    // ---- Properties. Loaded enumerations outside their values read as
    // the defaults; a negative character limit reads as 0 (no limit).
    ScriptString* get_text();
    void set_text(ScriptString* value);
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    Text* get_textComponent() { return m_TextComponent; }
    void set_textComponent(Text* value) { m_TextComponent = value; }
    Graphic* get_placeholder() { return m_Placeholder; }
    void set_placeholder(Graphic* value) { m_Placeholder = value; }
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value) { m_SelectionColor = value; }
    InputFieldSubmitEvent* get_onEndEdit() { return m_EndEdit; }
    void set_onEndEdit(InputFieldSubmitEvent* value) { m_EndEdit = value; }
    InputFieldOnChangeEvent* get_onValueChange() { return m_OnValueChange; }
    void set_onValueChange(InputFieldOnChangeEvent* value) { m_OnValueChange = value; }
    InputFieldOnValidateInput* get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(InputFieldOnValidateInput* value) { m_OnValidateInput = value; }
    int32_t get_characterLimit() { return m_CharacterLimit > 0 ? m_CharacterLimit : 0; }
    void set_characterLimit(int32_t value) { m_CharacterLimit = value; }
    ContentType get_contentType() { return m_ContentType >= Standard && m_ContentType <= Custom ? m_ContentType : Standard; }
    void set_contentType(ContentType value);
    LineType get_lineType() { return m_LineType >= SingleLine && m_LineType <= MultiLineNewline ? m_LineType : SingleLine; }
    void set_lineType(LineType value);
    InputType get_inputType() { return m_InputType >= InputStandard && m_InputType <= InputPassword ? m_InputType : InputStandard; }
    void set_inputType(InputType value);
    TouchScreenKeyboardType get_keyboardType();
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation();
    void set_characterValidation(CharacterValidation value);
    bool get_multiLine() { return get_lineType() == MultiLineNewline || get_lineType() == MultiLineSubmit; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value) { m_AsteriskChar = value; }
    bool get_wasCanceled() { return m_WasCanceled; }
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    TextGenerator* get_cachedInputTextGenerator();
    int32_t get_caretPosition() { return m_CaretSelectPosition + CompositionLength(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return m_CaretPosition + CompositionLength(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return m_CaretSelectPosition + CompositionLength(); }
    void set_selectionFocusPosition(int32_t value);
    static ScriptString* get_clipboard();
    static void set_clipboard(ScriptString* value);

    // The editing indices: stores clamp to 0..length of the text.
    static int32_t CompositionLength();
    int32_t get_caretPositionInternal() { return m_CaretPosition + CompositionLength(); }
    void set_caretPositionInternal(int32_t value);
    int32_t get_caretSelectPositionInternal() { return m_CaretSelectPosition + CompositionLength(); }
    void set_caretSelectPositionInternal(int32_t value);
    bool get_hasSelection() { return get_caretPositionInternal() != get_caretSelectPositionInternal(); }
    void ClampPos(int32_t& pos);

    // ---- Focus and the keyboard.
    bool InPlaceEditing();
    void ActivateInputField();
    void ActivateInputFieldInternal();
    void DeactivateInputField();
    void LateUpdate();
    void OnEnable();
    void OnDisable();
    void OnSelect(EventSystems::BaseEventData* eventData);
    void OnDeselect(EventSystems::BaseEventData* eventData);
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    void OnSubmit(EventSystems::BaseEventData* eventData);
    void DoStateTransition(SelectionState state, bool instant);
    void SendOnValueChanged();
    void SendOnSubmit();
    void EnforceContentType();
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(ScriptArrayOf<ContentType>* allowed);
    bool ContentTypeIsOneOf(ContentType a, ContentType b);

    // ---- Editing.
    void OnUpdateSelected(EventSystems::BaseEventData* eventData);
    EditState KeyPressed(Event* evt);
    void ProcessEvent(Event* e) { KeyPressed(e); }
    void AppendString(ScriptString* input);
    void AppendChar(char16_t input);
    void Insert(char16_t c);
    void Backspace();
    void ForwardSpace();
    void Delete();
    ScriptString* GetSelectedString();
    void SelectAll();
    void OnFocus() { SelectAll(); }
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUpPlain(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDownPlain(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    int32_t FindtNextWordBegin();
    int32_t FindtPrevWordBegin();
    int32_t DetermineCharacterLine(int32_t charPos, TextGenerator* generator);
    static int32_t GetLineStartPosition(TextGenerator* gen, int32_t line);
    static int32_t GetLineEndPosition(TextGenerator* gen, int32_t line);
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    bool IsValidChar(char16_t c);
    char16_t Validate(ScriptString* text, int32_t pos, char16_t ch);

    // ---- Label, caret and pointer.
    void UpdateLabel();
    void SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t* drawStart, int32_t* drawEnd);
    bool IsSelectionVisible();
    void MarkGeometryAsDirty();
    void Rebuild(CanvasUpdate update);
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(UIVertexList* vbo);
    void GenerateCursor(UIVertexList* vbo, Vector2 roundingOffset);
    void GenerateHightlight(UIVertexList* vbo, Vector2 roundingOffset);
    void CreateCursorVerts();
    float SumLineHeights(int32_t endLine, TextGenerator* generator);
    void SetCaretVisible();
    void SetCaretActive();
    ScriptObject* CaretBlink();
    Vector2 ScreenToLocal(Vector2 screen);
    int32_t GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    bool MayDrag(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void OnEndDrag(EventSystems::PointerEventData* eventData);
    ScriptObject* MouseDragOutsideRect(EventSystems::PointerEventData* eventData);

    Transform* get_elementTransform() { return get_transform(); }
    bool IsDestroyedElement() { return !Object::op_Implicit(this); }

    // The field's keyboard: the shared one when this field opened it.
    TouchScreenKeyboard* OwnKeyboard();
};

void RegisterInputFieldClasses(ScriptImage* image);
} // namespace TevloEngine::UI
