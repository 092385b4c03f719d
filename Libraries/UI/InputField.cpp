/*
 * Runs an editable text field: it takes key events, a touch keyboard's text or pointer drags,
 * edits m_Text, and shows the part that fits through a Text component. Keys come in through
 * OnUpdateSelected, while LateUpdate polls the touch keyboard where one is supported. Edits move
 * an anchor and a focus position. UpdateLabel then lays out the full text, picks the window
 * m_DrawStart..m_DrawEnd and marks the geometry dirty, and Rebuild draws the caret or highlight in
 * a renderer of its own. Focus is asked for first and taken in a later LateUpdate. The touch
 * keyboard is a static that fields share, tagged with its opener's ID.
 */
#include "Libraries/UI/InputField.h"
#include <algorithm>
#include <cmath>
#include "Libraries/UI/CanvasUpdateRegistry.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/Text.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCharCategories.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptStringEdits.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine::UI
{
// Null until StaticConstruct runs. Validate searches this string for the e-mail case and the word
// searches walk kSeparators, so Construct makes sure both exist before a field is used.
ScriptString* InputField::kEmailSpecialCharacters = nullptr;
ScriptArrayOf<char16_t>* InputField::kSeparators = nullptr;
// One keyboard for all fields. Reading its text or closing it goes through OwnKeyboard, so that a
// field does not act on a keyboard another one opened; MayDrag tests this pointer itself, because
// a keyboard held by whichever field blocks dragging.
TouchScreenKeyboard* InputField::m_Keyboard = nullptr;
// Instance ID of the field that opened m_Keyboard, 0 when it has been released. The two statics
// are set and cleared together.
int32_t InputField::s_KeyboardOwner = 0;

namespace input_field_detail
{
// Asks the engine's own conversion to bool rather than comparing with null: an object can be
// destroyed while a pointer to it is still held, and such an object has to count as gone.
bool Live(Object* o) { return Object::op_Implicit(o); }
bool Active(EventSystems::UIBehaviour* b) { return Support::Virtual<&EventSystems::UIBehaviour::IsActive>(b); }

// Builds the event class that takes a single string argument; both the end-edit and the
// value-changed event classes derive from it.
ScriptClass* StringEventBase()
{
    ScriptClass* s = ScriptGetCorlib().stringClass;
    return Events::GetTevloEventClass(&s, 1);
}

int32_t Length(ScriptString* s) { return ScriptStringLength(s); }
// A null string reads as an empty one here, so the pointer handed out can be passed to a compare
// of zero units.
const char16_t* Units(ScriptString* s) { return s != nullptr ? ScriptStringChars(s) : u""; }
ScriptString* Empty() { return ScriptStringNew(""); }
// A count of zero or less gives an empty string, which keeps a negative length from turning into a
// huge size_t.
ScriptString* Units16(const char16_t* u, int32_t n) { return ScriptStringNewUtf16(u, size_t(n > 0 ? n : 0)); }
// Compares UTF-16 units exactly, with no case folding or normalising. The lengths are compared
// first, so the unit compare cannot run past the shorter string.
bool Equal(ScriptString* a, ScriptString* b)
{
    const int32_t n = Length(a);
    return n == Length(b) && std::char_traits<char16_t>::compare(Units(a), Units(b), size_t(n)) == 0;
}
ScriptString* NonNull(ScriptString* s) { return s != nullptr ? s : Empty(); }
// No bounds check: callers clamp the index or loop below Length before they come here.
char16_t At(ScriptString* s, int32_t i) { return Units(s)[i]; }
bool Contains(ScriptString* s, char16_t c) { return ScriptStringIndexOf(NonNull(s), c) >= 0; }

// Decides two things: whether the m_HideMobileInput setting counts, and whether UpdateGeometry may
// leave the caret out. Platforms not listed here are treated as desktop ones.
bool IsHandheld()
{
    const RuntimePlatform p = Application::get_platform();
    return p == RuntimePlatform::IPhonePlayer || p == RuntimePlatform::Android || p == RuntimePlatform::BB10Player;
}
// KeyPressed reads its shortcut modifier from a different bit on these platforms.
bool IsMac()
{
    const RuntimePlatform p = Application::get_platform();
    return p == RuntimePlatform::OSXEditor || p == RuntimePlatform::OSXPlayer || p == RuntimePlatform::OSXWebPlayer;
}

ScriptListOf<UICharInfo>* Characters(TextGenerator* gen) { return gen->get_characters(); }
ScriptListOf<UILineInfo>* Lines(TextGenerator* gen) { return gen->get_lines(); }
// A null generator has no lines, so loops over lines simply do not run; VisibleCount below treats
// null in the same way.
int32_t LineCount(TextGenerator* gen) { return gen != nullptr ? gen->get_lineCount() : 0; }
// Reads out of range answer an empty record: the generator's lists and the
// indices the field keeps can disagree for a frame after the text changes.
UICharInfo CharAt(TextGenerator* gen, int32_t i)
{
    ScriptListOf<UICharInfo>* list = Characters(gen);
    if (list == nullptr || i < 0 || i >= list->_size)
        return UICharInfo{};
    return list->Items()->Data()[i];
}
UILineInfo LineAt(TextGenerator* gen, int32_t i)
{
    ScriptListOf<UILineInfo>* list = Lines(gen);
    if (list == nullptr || i < 0 || i >= list->_size)
        return UILineInfo{};
    return list->Items()->Data()[i];
}
int32_t VisibleCount(TextGenerator* gen) { return gen != nullptr ? gen->get_characterCountVisible() : 0; }

// Binds a delegate to a parameterless instance method of InputField found by its script name. The
// name has to match one given in RegisterInputFieldClasses, so renaming it there means renaming it
// at the call in OnEnable as well.
Events::TevloAction* ActionOn(ScriptObject* target, const char* method)
{
    const ScriptMethod* m = ScriptClassFindMethod(ScriptClassSlot<InputField>::klass, method, 0, kScriptFindInstance);
    return static_cast<Events::TevloAction*>(ScriptDelegateNew(ScriptClassSlot<Events::TevloAction>::klass, target, m));
}

Color32 To32(Color c) { return Color32::FromColor(c); }

bool Differs(Vector2 a, Vector2 b) { return Vector2::op_Inequality(a, b); }
bool Differs(Vector3 a, Vector3 b) { return Vector3::op_Inequality(a, b); }
bool Differs(Quaternion a, Quaternion b) { return Quaternion::op_Inequality(a, b); }
} // namespace input_field_detail
namespace ifd = input_field_detail;

// ---- Callbacks and iterators

char16_t InputFieldOnValidateInput::Invoke(ScriptString* text, int32_t charIndex, char16_t addedChar)
{
    // The string goes in as the object pointer itself, the two value arguments by address. Their
    // order has to follow the delegate's script signature.
    void* args[] = {text, &charIndex, &addedChar};
    ScriptObject* result = ScriptDelegateInvoke(this, args);
    // A missing result becomes 0, which the callers take to mean that the character is refused.
    return result != nullptr ? *static_cast<char16_t*>(ScriptObjectUnbox(result)) : char16_t(0);
}

// A hand-written coroutine: state 0 is not yet started, 1 is running, -1 is finished. Returning
// true with a null current resumes it on the next frame, so the caret's phase is checked once per
// frame.
bool InputFieldCaretBlink::MoveNext()
{
    current = nullptr; // wait one frame
    if (state == -1)
        return false;
    // The first step only shows the caret and waits, so the blink opens with a visible caret.
    if (state == 0)
    {
        state = 1;
        if (ifd::Live(owner))
            owner->m_CaretVisible = true;
        return true;
    }
    // Written as !(rate > 0) so that zero, negative and not-a-number rates all end the blink, and
    // the division below never sees them.
    if (!ifd::Live(owner) || !owner->get_isFocused() || !(owner->m_CaretBlinkRate > 0.0f))
    {
        state = -1;
        // Clears the owner's pointer only if it still names this iterator. OnDisable drops the
        // pointer and a later focus may have stored a new one; without the check a late, old
        // iterator would erase it and a further blink could be started beside it.
        if (ifd::Live(owner) && owner->m_BlinkCoroutine == this)
            owner->m_BlinkCoroutine = nullptr;
        return false;
    }
    // The rate is in blinks per second and the caret shows for the first half of each period. At
    // the default 1.7 the period is about 0.588 s: 0.2 s after the start the caret is on (below
    // 0.294), at 1.0 s the remainder is 0.412 and it is off.
    const float period = 1.0f / owner->m_CaretBlinkRate;
    const bool visible = std::fmod(Time::get_unscaledTime() - owner->m_BlinkStartTime, period) < period * 0.5f;
    // The geometry is rebuilt only when the caret flips, not on each frame the blink runs.
    if (owner->m_CaretVisible != visible)
    {
        owner->m_CaretVisible = visible;
        owner->UpdateGeometry();
    }
    return true;
}

// The iterator runs forward once; a new blink needs a new object from CaretBlink.
void InputFieldCaretBlink::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

// Scrolls while the pointer is dragged outside the text: each step moves the focus by one
// character or line, leaves the anchor alone, and waits. It ends once the drag is over, the
// pointer is back inside, or the field or its text is gone.
bool InputFieldDragOutside::MoveNext()
{
    current = nullptr;
    if (state == -1)
        return false;
    if (!ifd::Live(owner) || !owner->m_UpdateDrag || !owner->m_DragPositionOutOfBounds || !ifd::Live(owner->m_TextComponent))
    {
        state = -1;
        // Releases the owner's slot so that OnDrag can start a new scroll the next time the
        // pointer leaves the rect.
        if (ifd::Live(owner) && owner->m_DragCoroutine == this)
            owner->m_DragCoroutine = nullptr;
        return false;
    }
    Vector2 local{};
    RectTransform* textRect = owner->m_TextComponent->get_rectTransform();
    // The position is read from the kept event data at each step, so the direction is decided
    // afresh after each wait.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, eventData->get_position(), eventData->get_pressEventCamera(), &local);
    Rect rect = textRect->get_rect();
    // A multi-line field scrolls vertically only and a single-line one horizontally only. A
    // pointer that is outside on the other axis moves nothing, yet the routine keeps waiting for
    // it. Passing true for shift is what extends the selection instead of moving the caret.
    if (owner->get_multiLine())
    {
        if (local.y > rect.get_yMax())
            owner->MoveUp(true, true);
        else if (local.y < rect.get_yMin())
            owner->MoveDown(true, true);
    }
    else
    {
        if (local.x < rect.get_xMin())
            owner->MoveLeft(true, false);
        else if (local.x > rect.get_xMax())
            owner->MoveRight(true, false);
    }
    // The moves change positions only; this call slides the visible window so that the new focus
    // is in it.
    owner->UpdateLabel();
    auto* wait = static_cast<WaitForSeconds*>(ScriptObjectNew(ScriptClassSlot<WaitForSeconds>::klass));
    // These constants are the delay in seconds between two steps, so a larger value scrolls more
    // slowly.
    wait->Construct(owner->get_multiLine() ? InputField::kVScrollSpeed : InputField::kHScrollSpeed);
    current = wait;
    return true;
}

void InputFieldDragOutside::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

// ---- Construction and properties

void InputField::Construct()
{
    // Native callers reach the field without the class constructor having run.
    if (kSeparators == nullptr || kEmailSpecialCharacters == nullptr)
        StaticConstruct();
    m_AsteriskChar = u'*';
    m_EndEdit = static_cast<InputFieldSubmitEvent*>(Events::NewTevloEvent(ScriptClassSlot<InputFieldSubmitEvent>::klass));
    m_OnValueChange = static_cast<InputFieldOnChangeEvent*>(Events::NewTevloEvent(ScriptClassSlot<InputFieldOnChangeEvent>::klass));
    // The alpha of 192/255, about 0.75, leaves what lies behind the highlight partly visible.
    m_SelectionColor = Color{168.0f / 255.0f, 206.0f / 255.0f, 255.0f / 255.0f, 192.0f / 255.0f};
    m_Text = ifd::Empty();
    // Blinks per second; see InputFieldCaretBlink::MoveNext for how it becomes on and off times.
    m_CaretBlinkRate = 1.7f;
    m_Vbo = GetVertexList();
    m_OriginalText = ifd::Empty();
    m_ProcessingEvent = Support::NewObject<Event>();
    m_ProcessingEvent->Construct();
    // The base constructor comes after the field's own defaults, the order in which C# runs field
    // initialisers and base constructors.
    Selectable::Construct();
}

// Makes the shared tables. It can run from Construct and again as the class constructor; the
// second run just replaces both with equal contents.
void InputField::StaticConstruct()
{
    kEmailSpecialCharacters = ScriptStringNew("!#$%&'*+-/=?^_`{|}~");
    kSeparators = static_cast<ScriptArrayOf<char16_t>*>(ScriptArrayNew(ScriptGetCorlib().charClass, 3));
    kSeparators->Data()[0] = u' ';
    kSeparators->Data()[1] = u'.';
    kSeparators->Data()[2] = u',';
}

// Gives the shared keyboard only to the field that opened it, else null. Another field may have
// taken the keyboard over since, so callers ask again each time instead of keeping the pointer.
TouchScreenKeyboard* InputField::OwnKeyboard()
{
    return m_Keyboard != nullptr && s_KeyboardOwner == GetInstanceID() ? m_Keyboard : nullptr;
}

ScriptString* InputField::get_text()
{
    // Only the field that opened the keyboard reads its text; the others
    // keep their own.
    TouchScreenKeyboard* keyboard = OwnKeyboard();
    // While the field's keyboard is open its text runs ahead of m_Text, until LateUpdate has
    // validated it. That is why LateUpdate compares against m_Text itself and not against this
    // getter.
    if (keyboard != nullptr && keyboard->get_active() && !InPlaceEditing())
        return ifd::NonNull(keyboard->get_text());
    return ifd::NonNull(m_Text);
}

void InputField::set_text(ScriptString* value)
{
    // Setting the text already shown does nothing: no event is sent and the caret stays where it
    // is.
    if (ifd::Equal(get_text(), value))
        return;
    m_Text = ifd::NonNull(value);
    // The open keyboard has to be given the text too, since get_text reads from it and LateUpdate
    // would otherwise copy the keyboard's old text back.
    if (TouchScreenKeyboard* keyboard = OwnKeyboard())
        keyboard->set_text(m_Text);
    // If the anchor lies beyond the new end, both positions collapse there: with the anchor at 10
    // and a new text of 4 characters, both become 4.
    if (m_CaretPosition > ifd::Length(m_Text))
        m_CaretPosition = m_CaretSelectPosition = ifd::Length(m_Text);
    // Listeners run before the label is laid out, so text that a listener sets in turn is what the
    // label ends up showing.
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::set_caretBlinkRate(float value)
{
    if (m_CaretBlinkRate == value)
        return;
    m_CaretBlinkRate = value;
    // A running blink reads the new rate at its next step and ends itself at zero. This call
    // covers the other two cases: starting a blink that was off, and leaving the caret steadily on
    // when the rate is zero.
    if (m_AllowInput)
        SetCaretActive();
}

void InputField::set_contentType(ContentType value)
{
    if (m_ContentType == value)
        return;
    m_ContentType = value;
    EnforceContentType();
}

// Custom counts as a match whatever the arguments, since a custom field has no preset that a
// change could contradict.
bool InputField::ContentTypeIsOneOf(ContentType a, ContentType b)
{
    const ContentType c = get_contentType();
    return c == Custom || c == a || c == b;
}

void InputField::set_lineType(LineType value)
{
    if (m_LineType == value)
        return;
    m_LineType = value;
    // Standard and Autocorrected leave the line type free, so they survive the change. The other
    // presets force a single line in EnforceContentType, and a field using one of them becomes
    // Custom here.
    if (!ContentTypeIsOneOf(Standard, Autocorrected))
        set_contentType(Custom);
}

void InputField::set_inputType(InputType value)
{
    if (m_InputType == value)
        return;
    m_InputType = value;
    // A hand-set input type no longer agrees with the preset, so the field becomes Custom;
    // EnforceContentType then leaves the value alone.
    SetToCustom();
}

// A stored value outside the enum reads as Default. EmailAddress serves as the upper bound, so a
// keyboard type added after it would need this test changed.
TouchScreenKeyboardType InputField::get_keyboardType()
{
    const int32_t k = int32_t(m_KeyboardType);
    return k >= 0 && k <= int32_t(TouchScreenKeyboardType::EmailAddress) ? m_KeyboardType : TouchScreenKeyboardType::Default;
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (m_KeyboardType == value)
        return;
    m_KeyboardType = value;
    SetToCustom();
}

// Values outside the enum read as no validation, again with the first and last members as bounds.
// OnEnable writes the result back into the field.
InputField::CharacterValidation InputField::get_characterValidation()
{
    return m_CharacterValidation >= ValidationNone && m_CharacterValidation <= ValidationEmailAddress ? m_CharacterValidation
                                                                                                      : ValidationNone;
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (m_CharacterValidation == value)
        return;
    m_CharacterValidation = value;
    SetToCustom();
}

// Off handhelds the setting is ignored and the answer is true, so UpdateGeometry draws the caret
// there in any case.
bool InputField::get_shouldHideMobileInput() { return ifd::IsHandheld() ? m_HideMobileInput : true; }

// The field's own generator, made on first use. UpdateLabel fills it with the whole text, while
// the Text component's generator holds just the visible slice. Indices into this one are text
// positions; indices into the other need m_DrawStart added.
TextGenerator* InputField::get_cachedInputTextGenerator()
{
    if (m_InputTextCache == nullptr)
    {
        m_InputTextCache = Support::NewObject<TextGenerator>();
        m_InputTextCache->Construct();
    }
    return m_InputTextCache;
}

// Moves both ends to the same place, which drops the selection.
void InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    // Ignored while the input method has uncommitted text, which is displayed at the caret: moving
    // it then would move the composition too. The internal setters below have no such test and are
    // what the editing code uses.
    if (CompositionLength() != 0)
        return;
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

// Reads the system clipboard by way of a throwaway TextEditor: paste into it, then take its
// content.
ScriptString* InputField::get_clipboard()
{
    auto* editor = Support::NewObject<TextEditor>();
    editor->Construct();
    editor->Paste();
    return ifd::NonNull(editor->content->get_text());
}

void InputField::set_clipboard(ScriptString* value)
{
    auto* editor = Support::NewObject<TextEditor>();
    editor->Construct();
    auto* content = Support::NewObject<GUIContent>();
    content->ConstructWithText(ifd::NonNull(value));
    // The content has to be in place before OnFocus and Copy, because Copy takes its text from the
    // editor.
    editor->content = content;
    editor->OnFocus();
    editor->Copy();
}

// Length of the input method's text that is still being composed; it is shown in the label but is
// not part of m_Text.
int32_t InputField::CompositionLength() { return ifd::Length(Input::get_compositionString()); }

void InputField::set_caretPositionInternal(int32_t value)
{
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

void InputField::set_caretSelectPositionInternal(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

// Keeps a position in 0..n with n included, since the caret can stand after the last character:
// for a text of two characters 0, 1 and 2 are valid. The length is that of get_text, so an open
// keyboard's text sets the limit.
void InputField::ClampPos(int32_t& pos)
{
    const int32_t n = ifd::Length(get_text());
    if (pos < 0)
        pos = 0;
    else if (pos > n)
        pos = n;
}

// ---- Focus and the keyboard

bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }

void InputField::SendOnValueChanged()
{
    if (m_OnValueChange != nullptr)
        m_OnValueChange->Invoke1(get_text());
}

// Reports m_Text, the validated copy, where SendOnValueChanged reports get_text.
void InputField::SendOnSubmit()
{
    if (m_EndEdit != nullptr)
        m_EndEdit->Invoke1(ifd::NonNull(m_Text));
}

// Writes the fields directly, not through their setters: those call SetToCustom, which would turn
// the content type just chosen into Custom. The first two presets leave m_LineType as it is, and
// the others force a single line.
void InputField::EnforceContentType()
{
    switch (get_contentType())
    {
    case Standard:
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::Default;
        m_CharacterValidation = ValidationNone;
        break;
    case Autocorrected:
        m_InputType = AutoCorrect;
        m_KeyboardType = TouchScreenKeyboardType::Default;
        m_CharacterValidation = ValidationNone;
        break;
    case IntegerNumber:
        m_LineType = SingleLine;
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::NumberPad;
        m_CharacterValidation = Integer;
        break;
    case DecimalNumber:
        m_LineType = SingleLine;
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::NumbersAndPunctuation;
        m_CharacterValidation = Decimal;
        break;
    case Alphanumeric:
        m_LineType = SingleLine;
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::ASCIICapable;
        m_CharacterValidation = ValidationAlphanumeric;
        break;
    case Name:
        m_LineType = SingleLine;
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::Default;
        m_CharacterValidation = ValidationName;
        break;
    case EmailAddress:
        m_LineType = SingleLine;
        m_InputType = InputStandard;
        m_KeyboardType = TouchScreenKeyboardType::EmailAddress;
        m_CharacterValidation = ValidationEmailAddress;
        break;
    case Password:
        m_LineType = SingleLine;
        m_InputType = InputPassword;
        m_KeyboardType = TouchScreenKeyboardType::Default;
        m_CharacterValidation = ValidationNone;
        break;
    case Pin:
        m_LineType = SingleLine;
        m_InputType = InputPassword;
        m_KeyboardType = TouchScreenKeyboardType::NumberPad;
        m_CharacterValidation = Integer;
        break;
    // A custom field keeps whatever values it has.
    case Custom:
        break;
    }
}

void InputField::SetToCustom()
{
    if (get_contentType() != Custom)
        set_contentType(Custom);
}

// The array form of the test that set_lineType makes: a content type in the list is kept, another
// one gives way to Custom.
void InputField::SetToCustomIfContentTypeIsNot(ScriptArrayOf<ContentType>* allowed)
{
    const ContentType c = get_contentType();
    if (c == Custom)
        return;
    for (uintptr_t i = 0; i < ScriptArrayLength(allowed); ++i)
        if (allowed->Data()[i] == c)
            return;
    set_contentType(Custom);
}

void InputField::ActivateInputField()
{
    // The text component, its font, the active state and interactability are all required; if one
    // is missing the request is dropped, not kept for later.
    if (!ifd::Live(m_TextComponent) || !ifd::Live(m_TextComponent->get_font()) || !ifd::Active(this) || !CallIsInteractable())
        return;
    // The field can still have focus while its keyboard has been closed. The keyboard is then
    // reopened with the current text, and the flag set below is just cleared by LateUpdate.
    if (get_isFocused())
    {
        TouchScreenKeyboard* keyboard = OwnKeyboard();
        if (keyboard != nullptr && !keyboard->get_active())
        {
            keyboard->set_active(true);
            keyboard->set_text(ifd::NonNull(m_Text));
        }
    }
    // Only a request: LateUpdate opens the keyboard and starts editing.
    m_ShouldActivateNextUpdate = true;
}

// Takes the focus: selects the object, opens the keyboard or turns the input method on, then
// records the state needed to end or cancel the edit.
void InputField::ActivateInputFieldInternal()
{
    if (EventSystems::EventSystem* system = EventSystems::EventSystem::get_current(); ifd::Live(system))
    {
        // Selecting the object only when it is not selected yet avoids a needless round of select
        // events.
        if (system->get_currentSelectedGameObject() != get_gameObject())
            system->SetSelectedGameObject(get_gameObject(), system->get_baseEventDataCache());
    }
    if (TouchScreenKeyboard::get_isSupported())
    {
        // Whether the native input box is hidden has to be settled before the keyboard opens.
        if (Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        if (get_inputType() == InputPassword)
            m_Keyboard = TouchScreenKeyboard::OpenSecure(ifd::NonNull(m_Text), get_keyboardType(), false, get_multiLine(), true);
        else
            m_Keyboard = TouchScreenKeyboard::OpenMultiline(ifd::NonNull(m_Text), get_keyboardType(), get_inputType() == AutoCorrect,
                get_multiLine());
        // Takes the shared keyboard over. A focused field that held it gets null from OwnKeyboard
        // at its next LateUpdate and deselects itself.
        s_KeyboardOwner = GetInstanceID();
    }
    else
    {
        // Turned on for the time of the edit; DeactivateInputField sets it back to Auto.
        Input::set_imeCompositionMode(IMECompositionMode::On);
        OnFocus();
    }
    // Has to come before SetCaretVisible, which returns at once while input is not allowed.
    m_AllowInput = true;
    // Kept so that a cancelled edit can be undone in DeactivateInputField.
    m_OriginalText = get_text();
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::LateUpdate()
{
    // A pending focus request is served first, and the poll of the keyboard waits for the next
    // frame.
    if (m_ShouldActivateNextUpdate)
    {
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            // Cleared after the call, not before: selecting the object can come back through
            // OnSelect and ActivateInputField, which sets the flag again.
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    // With in-place editing the keys arrive through OnUpdateSelected; the rest of this method
    // deals with the touch keyboard.
    if (InPlaceEditing() || !get_isFocused())
        return;
    AssignPositioningIfNeeded();
    TouchScreenKeyboard* keyboard = OwnKeyboard();
    if (keyboard == nullptr || !keyboard->get_active())
    {
        // The cancel has to be noted before OnDeselect, because DeactivateInputField reads
        // m_WasCanceled to decide whether the original text comes back.
        if (keyboard != nullptr && keyboard->get_wasCanceled())
            m_WasCanceled = true;
        Support::Virtual<&InputField::OnDeselect>(this, static_cast<EventSystems::BaseEventData*>(nullptr));
        return;
    }
    ScriptString* val = ifd::NonNull(keyboard->get_text());
    // The keyboard hands over its whole text, not single keys, so after a change the text is
    // validated again from its first character as if it were being typed anew.
    if (!ifd::Equal(m_Text, val))
    {
        const int32_t n = ifd::Length(val);
        RtVector<char16_t> kept;
        kept.reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i)
        {
            char16_t c = ifd::At(val, i);
            // Carriage return (13) and code 3 are folded into a newline, as in KeyPressed, so the
            // validators and the submit test see one form.
            if (c == 13 || c == 3)
                c = u'\n';
            // The validator is shown just what has been accepted so far, with the position at its
            // end, as for a user typing in order.
            ScriptString* sofar = ifd::Units16(kept.data(), int32_t(kept.size()));
            if (m_OnValidateInput != nullptr)
                c = m_OnValidateInput->Invoke(sofar, int32_t(kept.size()), c);
            else if (get_characterValidation() != ValidationNone)
                c = Validate(sofar, int32_t(kept.size()), c);
            // A newline ends the edit in this mode: what was accepted before it becomes the text,
            // and whatever follows it is dropped.
            if (get_lineType() == MultiLineSubmit && c == u'\n')
            {
                m_Text = ifd::Units16(kept.data(), int32_t(kept.size()));
                keyboard->set_text(m_Text);
                Support::Virtual<&InputField::OnDeselect>(this, static_cast<EventSystems::BaseEventData*>(nullptr));
                return;
            }
            // A 0 from the validator removes the character; another value replaces it.
            if (c != 0)
                kept.push_back(c);
        }
        // The limit counts accepted characters, and 0 means no limit. With Integer validation and
        // a limit of 3, "1a2b34" is first filtered to "1234" and then cut to "123".
        if (get_characterLimit() > 0 && int32_t(kept.size()) > get_characterLimit())
            kept.resize(size_t(get_characterLimit()));
        m_Text = ifd::Units16(kept.data(), int32_t(kept.size()));
        // The caret goes to the end. ClampPos may still measure the keyboard's unfiltered text
        // here, which does no harm to the position: filtering replaces or drops characters, so
        // m_Text is not longer than val.
        set_caretSelectPositionInternal(ifd::Length(m_Text));
        set_caretPositionInternal(ifd::Length(m_Text));
        // Written back only if the filter or the limit changed something; the next poll then finds
        // both texts equal and does nothing.
        if (!ifd::Equal(m_Text, val))
            keyboard->set_text(m_Text);
        SendOnValueChanged();
        UpdateLabel();
    }
    // The callbacks above may have closed the keyboard or ended editing.
    keyboard = OwnKeyboard();
    if (keyboard != nullptr && keyboard->get_done())
    {
        if (keyboard->get_wasCanceled())
            m_WasCanceled = true;
        Support::Virtual<&InputField::OnDeselect>(this, static_cast<EventSystems::BaseEventData*>(nullptr));
    }
}

// Ends the edit. It can be reached more than once for one edit, for example from the Finish key
// and then from OnDeselect; the test of m_AllowInput makes the later call do nothing, so the
// end-edit event is sent once.
void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before the callbacks below, so a listener that deactivates the field again returns
    // at once.
    m_AllowInput = false;
    if (ifd::Live(m_TextComponent) && CallIsInteractable())
    {
        // Restored while the keyboard is still owned, so set_text updates it as well, and before
        // SendOnSubmit, so the end-edit event carries the original text.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        if (TouchScreenKeyboard* keyboard = OwnKeyboard())
        {
            // Closing it and clearing both statics lets other fields drag again, since MayDrag
            // refuses while m_Keyboard is set.
            keyboard->set_active(false);
            m_Keyboard = nullptr;
            s_KeyboardOwner = 0;
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(IMECompositionMode::Auto);
    }
    // Outside the block above, so the redraw happens even without a text component or
    // interactability. OnFillVBO writes nothing for a field without focus, which removes the caret
    // or highlight.
    MarkGeometryAsDirty();
}

void InputField::OnEnable()
{
    // Loaded values outside their ranges take the defaults.
    if (m_CharacterLimit < 0)
        m_CharacterLimit = 0;
    // The getters do the range checks, so assigning a getter's result to its own field replaces a
    // bad loaded value.
    m_ContentType = get_contentType();
    m_LineType = get_lineType();
    m_InputType = get_inputType();
    m_KeyboardType = get_keyboardType();
    m_CharacterValidation = get_characterValidation();
    Selectable::OnEnable();
    if (m_Text == nullptr)
        m_Text = ifd::Empty();
    // The window starts as the whole text; UpdateLabel below narrows it to what fits.
    m_DrawStart = 0;
    m_DrawEnd = ifd::Length(m_Text);
    if (ifd::Live(m_TextComponent))
    {
        // The delegates are made once and kept, because OnDisable has to unregister the same
        // objects that were registered here.
        if (m_MarkDirtyCallback == nullptr)
            m_MarkDirtyCallback = ifd::ActionOn(this, "MarkGeometryAsDirty");
        if (m_UpdateLabelCallback == nullptr)
            m_UpdateLabelCallback = ifd::ActionOn(this, "UpdateLabel");
        // Whenever the text component's vertices become dirty, the caret geometry and the label
        // are refreshed as well.
        m_TextComponent->RegisterDirtyVerticesCallback(m_MarkDirtyCallback);
        m_TextComponent->RegisterDirtyVerticesCallback(m_UpdateLabelCallback);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    // SetCaretActive starts a blink only when this is null, so dropping the pointer lets the next
    // focus start a new one.
    m_BlinkCoroutine = nullptr;
    DeactivateInputField();
    // A field going away while it holds the shared keyboard closes it, even
    // when it lost its text or its interactability first: a keyboard held
    // for a field that is gone would keep every other field from taking a
    // drag.
    if (TouchScreenKeyboard* keyboard = OwnKeyboard())
    {
        keyboard->set_active(false);
        m_Keyboard = nullptr;
        s_KeyboardOwner = 0;
    }
    if (ifd::Live(m_TextComponent))
    {
        m_TextComponent->UnregisterDirtyVerticesCallback(m_MarkDirtyCallback);
        m_TextComponent->UnregisterDirtyVerticesCallback(m_UpdateLabelCallback);
    }
    // Withdraws a rebuild that may still be queued, so the registry does not rebuild a disabled
    // field.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    // The caret's renderer sits on a game object of its own, so disabling this component does not
    // clear what it shows.
    if (ifd::Live(m_CachedInputRenderer))
        m_CachedInputRenderer->SetVertices(static_cast<ScriptArrayOf<UIVertex>*>(nullptr), 0);
    Selectable::OnDisable();
}

void InputField::OnSelect(EventSystems::BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(EventSystems::BaseEventData* eventData)
{
    // Ends the edit before the base call: for a field that was editing, m_HasDoneFocusTransition
    // is then false, and a transition made by the base class is not turned into Highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

// A left click asks for the focus; placing the caret is the work of OnPointerDown.
void InputField::OnPointerClick(EventSystems::PointerEventData* eventData)
{
    if (ScriptNullCheck(eventData)->get_button() != EventSystems::PointerEventData::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(EventSystems::BaseEventData*)
{
    if (!ifd::Active(this) || !CallIsInteractable())
        return;
    // Sets the request flag directly; a field that is already being edited is left alone.
    if (!get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // Once the field has been pressed it stays Highlighted whatever state is asked for, until
    // DeactivateInputField clears the flag. The first Pressed itself still passes through
    // unchanged.
    if (m_HasDoneFocusTransition)
        state = Highlighted;
    else if (state == Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

// ---- Editing

void InputField::OnUpdateSelected(EventSystems::BaseEventData* eventData)
{
    if (!get_isFocused())
        return;
    bool consumed = false;
    // Drains the queue into one reused event, so several keys typed within a frame are handled in
    // order.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        if (m_ProcessingEvent->get_rawType() != EventType::KeyDown)
            continue;
        consumed = true;
        // Stops at the finishing key, leaving later events in the queue and out of the text.
        if (KeyPressed(m_ProcessingEvent) == Finish)
        {
            DeactivateInputField();
            break;
        }
    }
    // One layout for the whole batch. The editing methods that do not call UpdateLabel themselves,
    // such as Insert, SelectAll and MoveLeft, rely on this call.
    if (consumed)
        UpdateLabel();
    ScriptNullCheck(eventData)->Use();
}

// Handles one key press. Editing and navigation keys return from the switch; a letter without its
// shortcut modifier breaks out of it and is entered as a character below. Finish tells the caller
// to end the edit.
InputField::EditState InputField::KeyPressed(Event* evt)
{
    const int32_t modifiers = int32_t(ScriptNullCheck(evt)->get_modifiers());
    const bool shift = (modifiers & 1) != 0;
    const bool ctrl = ifd::IsMac() ? (modifiers & 8) != 0 : (modifiers & 2) != 0;
    const bool alt = (modifiers & 4) != 0;
    // Shortcuts need the modifier alone: with shift or alt held as well, the key is treated as
    // ordinary input.
    const bool ctrlOnly = ctrl && !alt && !shift;
    switch (int32_t(evt->get_keyCode()))
    {
    case 8:
        Backspace();
        return Continue;
    case 127:
        ForwardSpace();
        return Continue;
    case 278:
        MoveTextStart(shift);
        return Continue;
    case 279:
        MoveTextEnd(shift);
        return Continue;
    // The letter cases are ASCII codes: 97 is a (select all), 99 c (copy), 118 v (paste), 120 x
    // (cut).
    case 97:
        if (ctrlOnly)
        {
            SelectAll();
            return Continue;
        }
        break;
    case 99:
        if (ctrlOnly)
        {
            set_clipboard(GetSelectedString());
            return Continue;
        }
        break;
    case 118:
        if (ctrlOnly)
        {
            // Pasted text goes through AppendString character by character, so it meets the same
            // validation and length limit as typing.
            Support::Virtual<&InputField::AppendString>(this, get_clipboard());
            return Continue;
        }
        break;
    case 120:
        if (ctrlOnly)
        {
            // The selection is copied before Delete removes it. Delete neither notifies nor
            // redraws, so both calls follow here.
            set_clipboard(GetSelectedString());
            Delete();
            SendOnValueChanged();
            UpdateLabel();
            return Continue;
        }
        break;
    case 276:
        MoveLeft(shift, ctrl);
        return Continue;
    case 275:
        MoveRight(shift, ctrl);
        return Continue;
    case 273:
        MoveUp(shift, true);
        return Continue;
    case 274:
        MoveDown(shift, true);
        return Continue;
    case 13:
    case 271:
        // Only MultiLineNewline goes on to insert a line break; in the other two modes the key
        // ends the edit.
        if (get_lineType() != MultiLineNewline)
            return Finish;
        break;
    case 27:
        // Makes DeactivateInputField put back the text from before the edit.
        m_WasCanceled = true;
        return Finish;
    default:
        break;
    }
    char16_t c = evt->get_character();
    // A tab is swallowed in a single-line field, while a multi-line one inserts it.
    if (!get_multiLine() && c == u'\t')
        return Continue;
    if (c == 13 || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Support::Virtual<&InputField::AppendChar>(this, c);
    // A key event without a character can still have changed the input method's composition, which
    // is part of what the label shows.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return Continue;
}

void InputField::AppendString(ScriptString* input)
{
    // With a touch keyboard the text belongs to the keyboard and comes in through LateUpdate, so
    // the append methods do nothing.
    if (!InPlaceEditing())
        return;
    ScriptString* s = ifd::NonNull(input);
    for (int32_t i = 0; i < ifd::Length(s); ++i)
    {
        const char16_t c = ifd::At(s, i);
        // Control characters, newline and tab among them, are skipped: pasting "a", a newline and
        // "b" inserts "ab".
        if (c >= u' ')
            Support::Virtual<&InputField::AppendChar>(this, c);
    }
}

void InputField::AppendChar(char16_t input)
{
    if (!InPlaceEditing())
        return;
    // A validation callback replaces the built-in check; the two are not combined. Either may
    // return a different character to insert, or 0 to refuse it.
    if (m_OnValidateInput != nullptr)
        input = m_OnValidateInput->Invoke(get_text(), get_caretPositionInternal(), input);
    else if (get_characterValidation() != ValidationNone)
        input = Validate(get_text(), get_caretPositionInternal(), input);
    if (input == 0)
        return;
    Insert(input);
}

void InputField::Insert(char16_t c)
{
    // Typing over a selection removes it even when the limit then refuses the
    // character: the deletion is part of the keystroke, the insertion is not.
    Delete();
    // Checked after the deletion, so a full field can still be typed over: with a limit of 3 and
    // the "b" of "abc" selected, x gives "axc".
    const int32_t limit = get_characterLimit();
    if (limit > 0 && ifd::Length(get_text()) >= limit)
        return;
    const int32_t p = get_caretPositionInternal();
    char16_t one[1] = {c};
    // The index is clamped against the current text, so an insert cannot fall outside it.
    m_Text = ScriptStringInsert(get_text(), std::clamp(m_CaretPosition, 0, ifd::Length(get_text())), ifd::Units16(one, 1));
    set_caretPositionInternal(p + 1);
    set_caretSelectPositionInternal(p + 1);
    SendOnValueChanged();
}

// Removes the selected range and leaves both positions at its lower end. In "hello" with the
// anchor at 1 and the focus at 4, three characters go, "ho" stays, and the focus moves to 1. It
// sends no event and does not update the label; callers do that where it is needed.
void InputField::Delete()
{
    if (!get_hasSelection())
        return;
    ScriptString* t = get_text();
    const int32_t anchor = std::clamp(get_caretPositionInternal(), 0, ifd::Length(t));
    const int32_t focus = std::clamp(get_caretSelectPositionInternal(), 0, ifd::Length(t));
    // The end that already stands at the lower index stays; only the higher one has to move.
    if (anchor < focus)
    {
        m_Text = ScriptStringRemove(t, anchor, focus - anchor);
        set_caretSelectPositionInternal(anchor);
    }
    else
    {
        m_Text = ScriptStringRemove(t, focus, anchor - focus);
        set_caretPositionInternal(focus);
    }
}

void InputField::Backspace()
{
    // With a selection the key removes just that, not the character before it as well.
    if (get_hasSelection())
        Delete();
    else
    {
        const int32_t caret = get_caretPositionInternal();
        // At the start of the text there is nothing to remove, so no change event is sent either.
        if (caret <= 0)
            return;
        // With the caret at 2 in "abc", index 1 is removed, "ac" remains and the caret goes to 1.
        m_Text = ScriptStringRemove(get_text(), caret - 1, 1);
        set_caretPositionInternal(caret - 1);
        set_caretSelectPositionInternal(caret - 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (get_hasSelection())
        Delete();
    else
    {
        const int32_t caret = get_caretPositionInternal();
        // At the end of the text nothing is removed and no event is sent. Elsewhere the caret
        // keeps its index, since the characters after it move up to it.
        if (caret >= ifd::Length(get_text()))
            return;
        m_Text = ScriptStringRemove(get_text(), caret, 1);
    }
    SendOnValueChanged();
    UpdateLabel();
}

ScriptString* InputField::GetSelectedString()
{
    if (!get_hasSelection())
        return ifd::Empty();
    ScriptString* t = get_text();
    const int32_t a = std::clamp(get_caretPositionInternal(), 0, ifd::Length(t));
    const int32_t b = std::clamp(get_caretSelectPositionInternal(), 0, ifd::Length(t));
    // The focus may lie on either side of the anchor: 4 and 1 select the same three characters,
    // starting at 1, as 1 and 4 do.
    return ScriptStringSubstring(t, std::min(a, b), std::abs(a - b));
}

// The anchor goes to the end and the focus to 0. UpdateLabel follows the focus, so the view shows
// the start of the text and not its end.
void InputField::SelectAll()
{
    set_caretPositionInternal(ifd::Length(get_text()));
    set_caretSelectPositionInternal(0);
}

// Goes to the start of the whole text, not of the line. With shift only the focus moves, which
// extends or shrinks the selection.
void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPositionInternal(0);
    else
    {
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(get_caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t n = ifd::Length(get_text());
    if (shift)
        set_caretSelectPositionInternal(n);
    else
    {
        set_caretPositionInternal(n);
        set_caretSelectPositionInternal(get_caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without shift a selection collapses to its left edge and the key moves no further: 2..5
    // becomes 2, not 1.
    if (get_hasSelection() && !shift)
    {
        const int32_t m = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretSelectPositionInternal(m);
        set_caretPositionInternal(m);
        return;
    }
    // Movement starts from the focus. At 0 this gives -1, which the setter clamps back to 0.
    const int32_t position = ctrl ? FindtPrevWordBegin() : get_caretSelectPositionInternal() - 1;
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(position);
    }
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    // The mirror of MoveLeft: a selection collapses to its right edge, and a step beyond the end
    // is clamped to the length.
    if (get_hasSelection() && !shift)
    {
        const int32_t m = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretSelectPositionInternal(m);
        set_caretPositionInternal(m);
        return;
    }
    const int32_t position = ctrl ? FindtNextWordBegin() : get_caretSelectPositionInternal() + 1;
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(position);
    }
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Unlike MoveLeft, this collapses the selection and then still moves, so the line above is
    // counted from the selection's first character.
    if (get_hasSelection() && !shift)
    {
        const int32_t m = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretSelectPositionInternal(m);
        set_caretPositionInternal(m);
    }
    // A single-line field has no line above, so the key goes to the start of the text.
    const int32_t position = get_multiLine() ? LineUpCharacterPosition(get_caretSelectPositionInternal(), goToFirstChar) : 0;
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(position);
    }
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    // Collapses to the selection's last position and goes on from there.
    if (get_hasSelection() && !shift)
    {
        const int32_t m = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
        set_caretSelectPositionInternal(m);
        set_caretPositionInternal(m);
    }
    // In a single-line field the key goes to the end of the text.
    const int32_t position =
        get_multiLine() ? LineDownCharacterPosition(get_caretSelectPositionInternal(), goToLastChar) : ifd::Length(get_text());
    if (shift)
        set_caretSelectPositionInternal(position);
    else
    {
        set_caretPositionInternal(position);
        set_caretSelectPositionInternal(position);
    }
}

// Returns the position after the next separator, or the end of the text. The search starts one
// past the focus: in "one two" with the focus at 0 it finds the space at 3 and returns 4.
int32_t InputField::FindtNextWordBegin()
{
    ScriptString* t = get_text();
    const int32_t n = ifd::Length(t);
    const int32_t from = get_caretSelectPositionInternal() + 1;
    if (from >= n)
        return n;
    for (int32_t i = from; i < n; ++i)
        for (uintptr_t k = 0; k < ScriptArrayLength(kSeparators); ++k)
            if (ifd::At(t, i) == kSeparators->Data()[k])
                return i + 1;
    return n;
}

int32_t InputField::FindtPrevWordBegin()
{
    ScriptString* t = get_text();
    // Starts two before the focus, so that a separator just before the caret is passed over: in
    // "one two" the focus 7 gives 4, and 4 gives 0. The second bound keeps the index inside the
    // text if the focus lies beyond it.
    const int32_t from = std::min(get_caretSelectPositionInternal() - 2, ifd::Length(t) - 1);
    if (from < 0)
        return 0;
    for (int32_t i = from; i >= 0; --i)
        for (uintptr_t k = 0; k < ScriptArrayLength(kSeparators); ++k)
            if (ifd::At(t, i) == kSeparators->Data()[k])
                return i + 1;
    return 0;
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, TextGenerator* generator)
{
    if (!get_multiLine())
        return 0;
    const int32_t count = ifd::LineCount(generator);
    for (int32_t i = 0; i < count - 1; ++i)
        if (ifd::LineAt(generator, i + 1).startCharIdx > charPos)
            return i;
    return std::max(count - 1, 0);
}

// An index outside the lines is clamped to the nearest one, and with no lines the start is 0.
int32_t InputField::GetLineStartPosition(TextGenerator* gen, int32_t line)
{
    const int32_t count = ifd::LineCount(gen);
    if (count <= 0)
        return 0;
    return ifd::LineAt(gen, std::clamp(line, 0, count - 1)).startCharIdx;
}

int32_t InputField::GetLineEndPosition(TextGenerator* gen, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < ifd::LineCount(gen))
        return ifd::LineAt(gen, line + 1).startCharIdx;
    return ifd::VisibleCount(gen);
}

int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    // Uses the generator that holds the full text, so positions go in and come out without an
    // m_DrawStart shift, and lines scrolled out of view can be reached.
    TextGenerator* gen = get_cachedInputTextGenerator();
    if (originalPos >= ifd::VisibleCount(gen))
        return 0;
    // The caret keeps its horizontal place: the search below takes the first character of the line
    // above that starts at or to the right of this x.
    const float x = ifd::CharAt(gen, originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // On the first line the flag chooses between going to the start of the text and staying put.
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    const int32_t lineStart = ifd::LineAt(gen, line).startCharIdx;
    for (int32_t i = ifd::LineAt(gen, line - 1).startCharIdx; i < lineStart - 1; ++i)
        if (ifd::CharAt(gen, i).cursorPos.x >= x)
            return i;
    // The line above is shorter than x. Its last position is lineStart - 1, since lineStart
    // already belongs to the line the caret is leaving: for lines starting at 0 and 5 the answer
    // is 4.
    return lineStart - 1;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    TextGenerator* gen = get_cachedInputTextGenerator();
    // A caret past the last laid-out character has no line below it, so the answer is the end of
    // the text.
    if (originalPos >= ifd::VisibleCount(gen))
        return ifd::Length(get_text());
    const float x = ifd::CharAt(gen, originalPos).cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, gen);
    // On the last line the flag chooses between the end of the text and staying put.
    if (line + 1 >= ifd::LineCount(gen))
        return goToLastChar ? ifd::Length(get_text()) : originalPos;
    const int32_t end = GetLineEndPosition(gen, line + 1);
    for (int32_t i = ifd::LineAt(gen, line + 1).startCharIdx; i < end; ++i)
        if (ifd::CharAt(gen, i).cursorPos.x >= x)
            return i;
    return end;
}

bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    // Accepted without asking the font, since tab and newline need no glyph; other characters
    // count only if the font has them.
    if (c == u'\t' || c == u'\n')
        return true;
    if (!ifd::Live(m_TextComponent) || !ifd::Live(m_TextComponent->get_font()))
        return false;
    return m_TextComponent->get_font()->HasCharacter(c);
}

// Decides on one character about to be inserted at pos: returns it, perhaps in the other case, or
// 0 to refuse it. A disabled field does no checking.
char16_t InputField::Validate(ScriptString* text, int32_t pos, char16_t ch)
{
    const CharacterValidation validation = get_characterValidation();
    if (validation == ValidationNone || !get_enabled())
        return ch;
    text = ifd::NonNull(text);
    const int32_t n = ifd::Length(text);
    if (validation == Integer || validation == Decimal)
    {
        // Nothing may be put in front of an existing minus sign, which keeps it the first
        // character.
        if (pos == 0 && n > 0 && ifd::At(text, 0) == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-' && pos == 0)
            return ch;
        // Decimal allows a single point anywhere: "-12" accepts one, "1.5" refuses a second.
        if (ch == u'.' && validation == Decimal && !ifd::Contains(text, u'.'))
            return ch;
        return 0;
    }
    const bool asciiAlnum = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
    if (validation == ValidationAlphanumeric)
        return asciiAlnum ? ch : char16_t(0);
    // For an empty text these are a space and a newline, so a first letter counts as the start of
    // a word. At the end of a text both are clamped to its last character.
    const char16_t lastChar = n > 0 ? ifd::At(text, std::clamp(pos, 0, n - 1)) : u' ';
    const char16_t nextChar = n > 0 ? ifd::At(text, std::clamp(pos + 1, 0, n - 1)) : u'\n';
    if (validation == ValidationName)
    {
        if (ScriptCharIsLetter(ch))
        {
            // Letters are corrected, not refused: typing "john smith" gives "John Smith" and
            // "JOHN" gives "John". After an apostrophe the case is left as typed, so "O'B" stays
            // as it is.
            if (ScriptCharIsLower(ch) && lastChar == u' ')
                return ScriptCharToUpper(ch);
            if (ScriptCharIsUpper(ch) && lastChar != u' ' && lastChar != u'\'')
                return ScriptCharToLower(ch);
            return ch;
        }
        // One apostrophe in the whole text, and not first or after a space, as an empty text
        // counts as following a space.
        if (ch == u'\'')
            return lastChar != u' ' && lastChar != u'\'' && nextChar != u'\'' && !ifd::Contains(text, u'\'') ? ch : char16_t(0);
        // Refuses a leading space and two spaces in a row.
        if (ch == u' ')
            return lastChar != u' ' && lastChar != u'\'' && nextChar != u' ' && nextChar != u'\'' ? ch : char16_t(0);
        return 0;
    }
    // EmailAddress.
    if (asciiAlnum)
        return ch;
    // Characters are judged one at a time: one @ in the text and no two points together. Whether
    // the result is a complete address is not checked.
    if (ch == u'@')
        return ifd::Contains(text, u'@') ? char16_t(0) : ch;
    if (ifd::Contains(kEmailSpecialCharacters, ch))
        return ch;
    if (ch == u'.')
        return lastChar != u'.' && nextChar != u'.' ? ch : char16_t(0);
    return 0;
}

// ---- Label

void InputField::UpdateLabel()
{
    // The flag is set while Populate runs below. If the layout dirties the text component, its
    // callback leads back here, and this return stops the recursion.
    if (!ifd::Live(m_TextComponent) || !ifd::Live(m_TextComponent->get_font()) || m_PreventFontCallback)
        return;
    ScriptString* full = get_text();
    ScriptString* composition = Input::get_compositionString();
    // Uncommitted input-method text is shown at the caret without being stored in m_Text, so
    // cancelling it leaves nothing to undo.
    if (ifd::Length(composition) > 0)
    {
        const int32_t at = std::clamp(m_CaretPosition, 0, ifd::Length(full));
        full = ScriptStringInsert(full, at, composition);
    }
    ScriptString* shown = full;
    if (get_inputType() == InputPassword)
    {
        // One mask character for each unit of the real text, so that caret and selection positions
        // mean the same in both strings.
        RtVector<char16_t> stars(size_t(ifd::Length(full)), m_AsteriskChar);
        shown = ifd::Units16(stars.data(), int32_t(stars.size()));
    }
    const bool empty = ifd::Length(full) == 0;
    // The placeholder is hidden as soon as composition text appears, even while the stored text is
    // still empty.
    if (ifd::Live(m_Placeholder))
        m_Placeholder->set_enabled(empty);
    if (!get_isFocused())
    {
        m_DrawStart = 0;
        m_DrawEnd = ifd::Length(m_Text);
    }
    if (!empty)
    {
        const Rect r = m_TextComponent->get_rectTransform()->get_rect();
        TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2{r.m_Width, r.m_Height});
        // Lays out the text beyond the rect too; the draw range is cut from the full layout, so
        // the hidden characters need measures as well.
        settings.generateOutOfBounds = true;
        m_PreventFontCallback = true;
        get_cachedInputTextGenerator()->Populate(shown, settings);
        m_PreventFontCallback = false;
        // The range follows the focus, the end that moves while a selection grows.
        SetDrawRangeToContainCaretPosition(get_cachedInputTextGenerator(), get_caretSelectPositionInternal(), &m_DrawStart, &m_DrawEnd);
        const int32_t n = ifd::Length(shown);
        // The range may come from a layout that does not fit this string, so both ends are brought
        // into 0..n, with the end not before the start, ahead of the substring call.
        const int32_t start = std::clamp(m_DrawStart, 0, n);
        const int32_t end = std::clamp(std::min(m_DrawEnd, n), start, n);
        shown = ScriptStringSubstring(shown, start, end - start);
        // Restarts the blink, which keeps the caret solid while the user is typing.
        SetCaretVisible();
    }
    m_TextComponent->set_text(shown);
    MarkGeometryAsDirty();
}

// Moves the visible window as little as needed to have the caret in it. drawStart and drawEnd hold
// the previous window on entry and the new one on return: a caret before the old end keeps or
// lowers the start, and one at or past it makes the window end at the caret.
void InputField::SetDrawRangeToContainCaretPosition(TextGenerator* gen, int32_t caretPos, int32_t* drawStart, int32_t* drawEnd)
{
    const Rect extentsRect = gen->get_rectExtents();
    const int32_t visible = ifd::VisibleCount(gen);
    if (!get_multiLine())
    {
        float width = extentsRect.m_Width;
        if (caretPos < *drawEnd)
        {
            if (caretPos < *drawStart)
                *drawStart = caretPos;
            *drawEnd = visible;
            // Fills to the right from the start. With characters 10 wide, a rect of 35 and a start
            // of 1, the remainder goes 25, 15, 5, -5, so the end is 4 and characters 1 to 3 are
            // shown.
            for (int32_t i = std::max(*drawStart, 0); i < visible; ++i)
            {
                width -= ifd::CharAt(gen, i).charWidth;
                if (width < 0.0f)
                {
                    *drawEnd = i;
                    break;
                }
            }
        }
        else
        {
            *drawEnd = std::min(caretPos, visible);
            *drawStart = 0;
            // Fills to the left from the caret. With the same widths and the caret at 8,
            // characters 7, 6 and 5 fit and the fourth makes the remainder negative, so the start
            // is 5.
            for (int32_t i = *drawEnd; i > 0; --i)
            {
                width -= ifd::CharAt(gen, i - 1).charWidth;
                if (width < 0.0f)
                {
                    *drawStart = i;
                    break;
                }
            }
        }
        return;
    }
    int32_t height = int32_t(extentsRect.m_Height);
    const int32_t lineCount = ifd::LineCount(gen);
    const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
    if (caretPos < *drawEnd)
    {
        // A caret above the window pulls the start up to the first character of its line, as whole
        // lines are shown.
        if (caretPos < *drawStart)
            *drawStart = GetLineStartPosition(gen, caretLine);
        int32_t startLine = DetermineCharacterLine(*drawStart, gen);
        int32_t endLine = startLine;
        *drawEnd = GetLineEndPosition(gen, startLine);
        height -= ifd::LineAt(gen, startLine).height;
        for (;;)
        {
            if (endLine >= lineCount - 1)
            {
                if (startLine <= 0 || height < ifd::LineAt(gen, startLine - 1).height)
                    break;
                startLine -= 1;
                *drawStart = GetLineStartPosition(gen, startLine);
                height -= ifd::LineAt(gen, startLine).height;
                continue;
            }
            if (height < ifd::LineAt(gen, endLine + 1).height)
                break;
            endLine += 1;
            *drawEnd = GetLineEndPosition(gen, endLine);
            height -= ifd::LineAt(gen, endLine).height;
        }
        return;
    }
    *drawEnd = GetLineEndPosition(gen, caretLine);
    for (int32_t i = caretLine; i >= 0; --i)
    {
        height -= ifd::LineAt(gen, i).height;
        if (height < 0)
            break;
        *drawStart = GetLineStartPosition(gen, i);
    }
}

bool InputField::IsSelectionVisible()
{
    // The end of the window counts as visible, since a caret may stand after the last character
    // shown.
    return m_DrawStart <= get_caretPositionInternal() && m_DrawStart <= get_caretSelectPositionInternal() &&
        m_DrawEnd >= get_caretPositionInternal() && m_DrawEnd >= get_caretSelectPositionInternal();
}

// ---- Geometry

void InputField::MarkGeometryAsDirty() { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this)); }

void InputField::Rebuild(CanvasUpdate update)
{
    // The registry calls in for several stages of an update; the caret is built in this one only,
    // the others are ignored.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

void InputField::UpdateGeometry()
{
    // With the native input box showing on a handheld, the field draws no caret or highlight of
    // its own.
    if (ifd::IsHandheld() && !get_shouldHideMobileInput())
        return;
    // The caret object is made on first use and kept. It also comes back here if something
    // destroyed it.
    if (!ifd::Live(m_CachedInputRenderer) && ifd::Live(m_TextComponent))
    {
        ScriptString* name = ScriptStringNew((ScriptStringToUtf8(get_transform()->get_name()) + " Input Caret").c_str());
        auto* go = Support::NewObject<GameObject>();
        go->ConstructWithName(name);
        go->set_hideFlags(HideFlags(4));
        go->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        // First among its siblings, it is drawn before the text, so the highlight lies behind the
        // glyphs.
        go->get_transform()->SetAsFirstSibling();
        go->set_layer(get_gameObject()->get_layer());
        caretRectTrans = go->AddComponent<RectTransform>();
        m_CachedInputRenderer = go->AddComponent<CanvasRenderer>();
        m_CachedInputRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), static_cast<Texture*>(nullptr));
        // Keeps a layout group on the shared parent from giving the caret object a place of its
        // own.
        go->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (!ifd::Live(m_CachedInputRenderer))
        return;
    OnFillVBO(m_Vbo);
    if (m_Vbo->_size > 0)
    {
        // The renderer gets an array of exactly the used size. The list's own array may be longer,
        // and m_Vbo is emptied and used again for the next build.
        auto* copy = static_cast<ScriptArrayOf<UIVertex>*>(ScriptArrayNew(ScriptClassSlot<UIVertex>::klass, m_Vbo->_size));
        std::copy_n(m_Vbo->Items()->Data(), m_Vbo->_size, copy->Data());
        m_CachedInputRenderer->SetVertices(copy, m_Vbo->_size);
    }
    else
        m_CachedInputRenderer->SetVertices(static_cast<ScriptArrayOf<UIVertex>*>(nullptr), 0);
    // The generators append, so the list has to be empty before the next build. Raising the
    // version is what a script list's Clear does, so that running enumerators notice the change.
    m_Vbo->_size = 0;
    ++m_Vbo->_version;
}

// Gives the caret object the same rect as the text, which is what lets the quads be written in the
// text's local coordinates.
void InputField::AssignPositioningIfNeeded()
{
    if (!ifd::Live(m_TextComponent) || !ifd::Live(caretRectTrans))
        return;
    RectTransform* t = m_TextComponent->get_rectTransform();
    RectTransform* c = caretRectTrans;
    // Compared first, so the transform is not written, and not marked as changed, when it already
    // matches. One difference rewrites all eight values.
    if (ifd::Differs(c->get_localPosition(), t->get_localPosition()) || ifd::Differs(c->get_localRotation(), t->get_localRotation()) ||
        ifd::Differs(c->get_localScale(), t->get_localScale()) || ifd::Differs(c->get_anchorMin(), t->get_anchorMin()) ||
        ifd::Differs(c->get_anchorMax(), t->get_anchorMax()) || ifd::Differs(c->get_anchoredPosition(), t->get_anchoredPosition()) ||
        ifd::Differs(c->get_sizeDelta(), t->get_sizeDelta()) || ifd::Differs(c->get_pivot(), t->get_pivot()))
    {
        c->set_localPosition(t->get_localPosition());
        c->set_localRotation(t->get_localRotation());
        c->set_localScale(t->get_localScale());
        c->set_anchorMin(t->get_anchorMin());
        c->set_anchorMax(t->get_anchorMax());
        c->set_anchoredPosition(t->get_anchoredPosition());
        c->set_sizeDelta(t->get_sizeDelta());
        c->set_pivot(t->get_pivot());
    }
}

void InputField::OnFillVBO(UIVertexList* vbo)
{
    // Leaves the list empty for a field without focus; UpdateGeometry then clears the renderer.
    if (!get_isFocused() || !ifd::Live(m_TextComponent))
        return;
    Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const Vector2 extents{rect.m_Width, rect.m_Height};
    const Vector2 pivot = Text::GetTextAnchorPivot(m_TextComponent->get_alignment());
    // The point of the rect that the text is aligned to. How far pixel adjustment moves it tells
    // how far the quads have to move to stay in line with the glyphs.
    const Vector2 refPoint{Mathf::Lerp(rect.get_xMin(), rect.get_xMax(), pivot.x), Mathf::Lerp(rect.get_yMin(), rect.get_yMax(), pivot.y)};
    const Vector2 adjusted = m_TextComponent->PixelAdjustPoint(refPoint);
    Vector2 offset{adjusted.x - refPoint.x + extents.x * pivot.x, adjusted.y - refPoint.y + extents.y * pivot.y};
    // Keeps only the part within half a unit of a whole number: 10.3 leaves 0.3, and 10.7 leaves
    // -0.3.
    offset.x -= std::floor(0.5f + offset.x);
    offset.y -= std::floor(0.5f + offset.y);
    if (!get_hasSelection())
        GenerateCursor(vbo, offset);
    else
        GenerateHightlight(vbo, offset);
}

// Makes the four corners once, with zero texture coordinates; GenerateCursor fills in just the
// positions on each build.
void InputField::CreateCursorVerts()
{
    m_CursorVerts = static_cast<ScriptArrayOf<UIVertex>*>(ScriptArrayNew(ScriptClassSlot<UIVertex>::klass, 4));
    for (int i = 0; i < 4; ++i)
    {
        UIVertex v = UIVertex::simpleVert;
        v.color = ifd::To32(m_TextComponent->get_color());
        v.uv0 = Vector2{0.0f, 0.0f};
        m_CursorVerts->Data()[i] = v;
    }
}

void InputField::GenerateCursor(UIVertexList* vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    const float width = 1.0f;
    float height = float(m_TextComponent->get_fontSize());
    // The text component's generator holds only the visible slice, so the position is made
    // relative to it: with the window at 5, caret 8 is index 3 there.
    const int32_t adjustedPos = std::max(0, get_caretPositionInternal() - m_DrawStart);
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    if (m_TextComponent->m_FontData.m_BestFit)
        height = float(gen->get_fontSizeUsedForBestFit()) / ppu;
    Vector2 start{0.0f, 0.0f};
    // Equality is let through for the caret that stands after the last visible character.
    if (adjustedPos <= ifd::VisibleCount(gen))
        start = ifd::CharAt(gen, adjustedPos).cursorPos;
    start.x /= ppu;
    // A caret after a line that fills the rect is held at the right edge and not drawn outside it.
    const float xMax = m_TextComponent->get_rectTransform()->get_rect().get_xMax();
    if (start.x > xMax)
        start.x = xMax;
    // The quad is one unit wide and hangs down from the cursor position by the text height.
    const Vector2 corners[4] = {{start.x, start.y - height}, {start.x + width, start.y - height}, {start.x + width, start.y}, {start.x, start.y}};
    const bool round = roundingOffset.x != 0.0f || roundingOffset.y != 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        UIVertex v = m_CursorVerts->Data()[i];
        v.position = Vector3{corners[i].x + (round ? roundingOffset.x : 0.0f), corners[i].y + (round ? roundingOffset.y : 0.0f), 0.0f};
        m_CursorVerts->Data()[i] = v;
        AddVertex(vbo, v);
    }
    Input::set_compositionCursorPos(Vector2{start.x, float(Screen::get_height()) - start.y});
}

void InputField::GenerateHightlight(UIVertexList* vbo, Vector2 roundingOffset)
{
    // Both ends are made relative to the visible slice. An end to the left of the window becomes
    // 0, so a selection that starts out of view is drawn from the first visible character.
    int32_t startChar = std::max(0, get_caretPositionInternal() - m_DrawStart);
    int32_t endChar = std::max(0, get_caretSelectPositionInternal() - m_DrawStart);
    if (startChar > endChar)
        std::swap(startChar, endChar);
    // From here on endChar is the last selected character itself. With the window at 5, anchor 6
    // and focus 9, this gives characters 1 to 3.
    endChar -= 1;
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
        return;
    int32_t line = DetermineCharacterLine(startChar, gen);
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const bool bestFit = m_TextComponent->m_FontData.m_BestFit;
    float height = float(m_TextComponent->get_fontSize());
    if (bestFit)
        height = float(gen->get_fontSizeUsedForBestFit()) / ppu;
    TextGenerator* own = get_cachedInputTextGenerator();
    if (ifd::LineCount(own) > 0)
        height = float(ifd::LineAt(own, 0).height);
    if (bestFit)
        height = float(own->get_fontSizeUsedForBestFit());
    int32_t nextLineStart = GetLineEndPosition(gen, line);
    UIVertex vert = UIVertex::simpleVert;
    vert.uv0 = Vector2{0.0f, 0.0f};
    vert.color = ifd::To32(m_SelectionColor);
    Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const int32_t visible = ifd::VisibleCount(gen);
    for (int32_t currentChar = startChar; currentChar <= endChar && currentChar < visible; ++currentChar)
    {
        // A quad is written only at the end of a line or of the selection. With lines starting at
        // 0 and 5 and characters 2 to 7 selected, character 4 closes a quad for 2..4 and character
        // 7 one for 5..7.
        if (currentChar + 1 != nextLineStart && currentChar != endChar)
            continue;
        const UICharInfo s = ifd::CharAt(gen, startChar);
        const UICharInfo e = ifd::CharAt(gen, currentChar);
        const Vector2 start{s.cursorPos.x / ppu, s.cursorPos.y};
        // The right edge includes the width of the last character, which is itself part of the
        // selection.
        Vector2 end{(e.cursorPos.x + e.charWidth) / ppu, start.y - height / ppu};
        // An end that falls outside the rect on either side is drawn up to the right edge.
        if (end.x > rect.get_xMax() || end.x < rect.get_xMin())
            end.x = rect.get_xMax();
        const Vector2 corners[4] = {{start.x, end.y}, {end.x, end.y}, {end.x, start.y}, {start.x, start.y}};
        for (const Vector2& p : corners)
        {
            vert.position = Vector3{p.x + roundingOffset.x, p.y + roundingOffset.y, 0.0f};
            AddVertex(vbo, vert);
        }
        // The next quad starts with the following character, on the next line.
        startChar = currentChar + 1;
        line += 1;
        nextLineStart = GetLineEndPosition(gen, line);
    }
}

float InputField::SumLineHeights(int32_t endLine, TextGenerator* generator)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < endLine; ++i)
        sum += float(ifd::LineAt(generator, i).height);
    return sum;
}

// ---- Caret blink

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Puts the phase back to zero, so the caret stays on for the next half period whatever it was
    // doing before.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // One blink at a time: the iterator sets this pointer to null when it ends, so a non-null
        // pointer means that one is still in place.
        if (m_BlinkCoroutine == nullptr)
        {
            // Stored before the coroutine starts, because this pointer is what the iterator
            // compares itself with when it finishes.
            m_BlinkCoroutine = static_cast<InputFieldCaretBlink*>(CaretBlink());
            StartCoroutine_Auto(reinterpret_cast<IEnumeratorObject*>(m_BlinkCoroutine));
        }
    }
    else
        m_CaretVisible = true;
}

// Only makes the iterator; nothing happens until the coroutine steps it.
ScriptObject* InputField::CaretBlink()
{
    auto* blink = Support::NewObject<InputFieldCaretBlink>();
    blink->owner = this;
    return blink;
}

// ---- Pointer

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Canvas* canvas = ifd::Live(m_TextComponent) ? m_TextComponent->get_canvas() : nullptr;
    // Without a live canvas there is no space to convert into, and the screen point is returned as
    // it came.
    if (!ifd::Live(canvas))
        return screen;
    Vector3 local{0.0f, 0.0f, 0.0f};
    // In overlay mode screen positions are world positions, so undoing the text's transform is
    // enough. The other modes need the canvas's camera; without one, or when the ray misses, the
    // result is (0, 0).
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        local = m_TextComponent->get_transform()->InverseTransformPoint(Vector3{screen.x, screen.y, 0.0f});
    else if (ifd::Live(canvas->get_worldCamera()))
    {
        // The point where the ray through the screen point meets the text's
        // plane, in the text's space.
        Vector2 inRect{};
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), screen, canvas->get_worldCamera(), &inRect))
            local = Vector3{inRect.x, inRect.y, 0.0f};
    }
    return Vector2{local.x, local.y};
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, TextGenerator* generator)
{
    if (!get_multiLine())
        return 0;
    float top = m_TextComponent->get_rectTransform()->get_rect().get_yMax();
    if (pos.y > top)
        return -1;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const int32_t count = ifd::LineCount(generator);
    for (int32_t i = 0; i < count; ++i)
    {
        const float h = float(ifd::LineAt(generator, i).height) / ppu;
        if (top >= pos.y && pos.y > top - h)
            return i;
        top -= h;
    }
    return count;
}

// Returns an index into the visible slice, since it reads the text component's generator; callers
// add m_DrawStart to get a text position.
int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    TextGenerator* gen = m_TextComponent->get_cachedTextGenerator();
    if (ifd::LineCount(gen) == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    const int32_t visible = ifd::VisibleCount(gen);
    if (line >= ifd::LineCount(gen))
        return visible;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const int32_t end = GetLineEndPosition(gen, line);
    for (int32_t i = ifd::LineAt(gen, line).startCharIdx; i < end && i < visible; ++i)
    {
        const UICharInfo c = ifd::CharAt(gen, i);
        const float x = c.cursorPos.x / ppu;
        // The caret goes to the nearer side of the character. For one at x 10 and 8 wide, a press
        // at 13 is 3 from the left and 5 from the right, so the caret goes before it; at 15 the
        // search moves on to the next one.
        if (pos.x - x < x + c.charWidth / ppu - pos.x)
            return i;
    }
    return end;
}

bool InputField::MayDrag(EventSystems::PointerEventData* eventData)
{
    // Tests m_Keyboard and not OwnKeyboard: while a keyboard is held by whichever field, pointer
    // selection is off for all of them.
    return ifd::Active(this) && CallIsInteractable() && ScriptNullCheck(eventData)->get_button() == EventSystems::PointerEventData::Left &&
        ifd::Live(m_TextComponent) && m_Keyboard == nullptr;
}

void InputField::OnPointerDown(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    if (EventSystems::EventSystem* system = EventSystems::EventSystem::get_current(); ifd::Live(system))
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Read before the base call. A press on a field without focus leaves the caret alone, and one
    // on a field already being edited places it.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // A handler may have destroyed the field.
    if (!ifd::Live(this))
        return;
    // Where a touch keyboard exists, a press asks for the focus, and with it the keyboard, instead
    // of placing the caret.
    if (TouchScreenKeyboard::get_isSupported() && (m_Keyboard == nullptr || !m_Keyboard->get_active()))
    {
        Support::Virtual<&InputField::OnSelect>(this, static_cast<EventSystems::BaseEventData*>(eventData));
        return;
    }
    if (hadFocus)
    {
        // The index counts from the start of the visible slice: with the window at 5, index 3 is
        // text position 8.
        const int32_t index = GetCharacterIndexFromPosition(ScreenToLocal(eventData->get_position())) + m_DrawStart;
        set_caretPositionInternal(index);
        set_caretSelectPositionInternal(index);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(EventSystems::PointerEventData* eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(EventSystems::PointerEventData* eventData)
{
    // Clearing the flag also stops InputFieldDragOutside at its next step.
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(EventSystems::PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    RectTransform* textRect = m_TextComponent->get_rectTransform();
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, eventData->get_position(), eventData->get_pressEventCamera(), &local);
    // Only the focus follows the pointer; the anchor keeps its place, and the text between the two
    // is the selection.
    set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    // Only the highlight changes while the pointer is inside. The label needs a new layout when
    // the window scrolls, which the routine below takes care of.
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds =
        !RectTransformUtility::RectangleContainsScreenPoint(textRect, eventData->get_position(), eventData->get_pressEventCamera());
    // One scroll routine at a time: it clears m_DragCoroutine when it ends, and a later drag
    // outside can start another.
    if (m_DragPositionOutOfBounds && m_DragCoroutine == nullptr)
    {
        m_DragCoroutine = static_cast<InputFieldDragOutside*>(MouseDragOutsideRect(eventData));
        StartCoroutine_Auto(reinterpret_cast<IEnumeratorObject*>(m_DragCoroutine));
    }
    eventData->Use();
}

// Makes the iterator only. It holds on to the event data because it reads the pointer's position
// from it at each step.
ScriptObject* InputField::MouseDragOutsideRect(EventSystems::PointerEventData* eventData)
{
    auto* drag = Support::NewObject<InputFieldDragOutside>();
    drag->owner = this;
    drag->eventData = eventData;
    return drag;
}

// ---- Registration

void RegisterInputFieldClasses(ScriptImage* image)
{
    // The parent classes and interfaces used below are read from their class slots, so they have
    // to be registered before this function runs.
    constexpr const char* ns = "TevloEngine.UI";
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    constexpr uint32_t kPrivate = kScriptMethodPrivate;
    using EventSystems::EventKind;
    using EventSystems::ExecuteEvents;
    ScriptClassBuilder<InputFieldSubmitEvent>(image, ns, "InputField/SubmitEvent", ifd::StringEventBase(),
        kScriptClassPublic | kScriptClassSerializable);
    ScriptClassBuilder<InputFieldOnChangeEvent>(image, ns, "InputField/OnChangeEvent", ifd::StringEventBase(),
        kScriptClassPublic | kScriptClassSerializable);
    ScriptClassBuilder<InputFieldOnValidateInput>(image, ns, "InputField/OnValidateInput", ScriptGetCorlib().multicastDelegateClass,
        kScriptClassPublic | kScriptClassSealed)
        .Method<&InputFieldOnValidateInput::Invoke>("Invoke", kVirtual);
    ScriptRegisterEnum<InputField::ContentType>(image, ns, "InputField/ContentType",
        {{"Standard", InputField::Standard}, {"Autocorrected", InputField::Autocorrected}, {"IntegerNumber", InputField::IntegerNumber},
            {"DecimalNumber", InputField::DecimalNumber}, {"Alphanumeric", InputField::Alphanumeric}, {"Name", InputField::Name},
            {"EmailAddress", InputField::EmailAddress}, {"Password", InputField::Password}, {"Pin", InputField::Pin},
            {"Custom", InputField::Custom}});
    // The script names differ from the C++ ones where the C++ names carry a prefix: InputStandard
    // is "Standard" to scripts. The same goes for the validation enum below.
    ScriptRegisterEnum<InputField::InputType>(image, ns, "InputField/InputType",
        {{"Standard", InputField::InputStandard}, {"AutoCorrect", InputField::AutoCorrect}, {"Password", InputField::InputPassword}});
    ScriptRegisterEnum<InputField::CharacterValidation>(image, ns, "InputField/CharacterValidation",
        {{"None", InputField::ValidationNone}, {"Integer", InputField::Integer}, {"Decimal", InputField::Decimal},
            {"Alphanumeric", InputField::ValidationAlphanumeric}, {"Name", InputField::ValidationName},
            {"EmailAddress", InputField::ValidationEmailAddress}});
    ScriptRegisterEnum<InputField::LineType>(image, ns, "InputField/LineType",
        {{"SingleLine", InputField::SingleLine}, {"MultiLineSubmit", InputField::MultiLineSubmit},
            {"MultiLineNewline", InputField::MultiLineNewline}});
    ScriptRegisterEnum<InputField::EditState>(image, ns, "InputField/EditState", {{"Continue", InputField::Continue}, {"Finish", InputField::Finish}});

    using B = InputFieldCaretBlink;
    // The two iterators implement the script enumerator interface, which is what lets
    // StartCoroutine_Auto step them through MoveNext.
    ScriptClassBuilder<B>(image, ns, "InputField/CaretBlinkIterator", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Interface(ScriptGetCorlib().enumeratorInterface)
        .Interface(ScriptGetCorlib().disposableInterface)
        .Field("owner", &B::owner, kScriptFieldPrivate)
        .Field("state", &B::state, kScriptFieldPrivate)
        .Field("current", &B::current, kScriptFieldPrivate)
        .Method<&B::MoveNext>("MoveNext", kVirtual)
        .Method<&B::get_Current>("get_Current", kVirtual)
        .Method<&B::Reset>("Reset", kVirtual)
        .Method<&B::Dispose>("Dispose", kVirtual);
    using D = InputFieldDragOutside;
    ScriptClassBuilder<D>(image, ns, "InputField/MouseDragOutsideRectIterator", ScriptGetCorlib().objectClass, kScriptClassSealed)
        .Interface(ScriptGetCorlib().enumeratorInterface)
        .Interface(ScriptGetCorlib().disposableInterface)
        .Field("owner", &D::owner, kScriptFieldPrivate)
        .Field("eventData", &D::eventData, kScriptFieldPrivate)
        .Field("state", &D::state, kScriptFieldPrivate)
        .Field("current", &D::current, kScriptFieldPrivate)
        .Method<&D::MoveNext>("MoveNext", kVirtual)
        .Method<&D::get_Current>("get_Current", kVirtual)
        .Method<&D::Reset>("Reset", kVirtual)
        .Method<&D::Dispose>("Dispose", kVirtual);

    using S = InputField;
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    // FieldRecord applies to the Field call before it, so the order of the chain matters.
    // FormerlySerializedAs keeps data saved under an older name loading, and fields marked
    // NotSerialized are run-time state. Both append methods are registered as "Append", overloads
    // told apart by their parameter. "MarkGeometryAsDirty" and "UpdateLabel" are also looked up by
    // name in OnEnable, so those two strings have to stay in step with it.
    ScriptClassBuilder<S>(image, ns, "InputField", ScriptClassSlot<Selectable>::klass)
        .Interface(ExecuteEvents::InterfaceOf(EventKind::PointerClick))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::BeginDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Drag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::EndDrag))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::UpdateSelected))
        .Interface(ExecuteEvents::InterfaceOf(EventKind::Submit))
        .Interface(ScriptClassSlot<ICanvasElement>::klass)
        .Record(AddComponentMenuRecord("UI/Input Field", 31))
        .StaticField("kEmailSpecialCharacters", &S::kEmailSpecialCharacters, kPrivateStatic)
        .StaticField("kSeparators", &S::kSeparators, kPrivateStatic)
        .StaticField("m_Keyboard", &S::m_Keyboard, kPrivateStatic)
        .StaticField("s_KeyboardOwner", &S::s_KeyboardOwner, kPrivateStatic)
        .Field("m_TextComponent", &S::m_TextComponent, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("text"))
        .Field("m_Placeholder", &S::m_Placeholder, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ContentType", &S::m_ContentType, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_InputType", &S::m_InputType, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("inputType"))
        .Field("m_AsteriskChar", &S::m_AsteriskChar, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("asteriskChar"))
        .Field("m_KeyboardType", &S::m_KeyboardType, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("keyboardType"))
        .Field("m_LineType", &S::m_LineType, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HideMobileInput", &S::m_HideMobileInput, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("hideMobileInput"))
        .Field("m_CharacterValidation", &S::m_CharacterValidation, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("validation"))
        .Field("m_CharacterLimit", &S::m_CharacterLimit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("characterLimit"))
        .Field("m_EndEdit", &S::m_EndEdit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("m_OnSubmit"))
        .FieldRecord(FormerlySerializedAsRecord("onSubmit"))
        .Field("m_OnValueChange", &S::m_OnValueChange, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("onValueChange"))
        .Field("m_OnValidateInput", &S::m_OnValidateInput, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("onValidateInput"))
        .Field("m_SelectionColor", &S::m_SelectionColor, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("selectionColor"))
        .Field("m_Text", &S::m_Text, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("mValue"))
        .Field("m_CaretBlinkRate", &S::m_CaretBlinkRate, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(RangeRecord(0.0f, 8.0f))
        .Field("m_CaretPosition", &S::m_CaretPosition, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_CaretSelectPosition", &S::m_CaretSelectPosition, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("caretRectTrans", &S::caretRectTrans, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_CursorVerts", &S::m_CursorVerts, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_InputTextCache", &S::m_InputTextCache, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_CachedInputRenderer", &S::m_CachedInputRenderer, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_PreventFontCallback", &S::m_PreventFontCallback, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Vbo", &S::m_Vbo, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_AllowInput", &S::m_AllowInput, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_ShouldActivateNextUpdate", &S::m_ShouldActivateNextUpdate, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_UpdateDrag", &S::m_UpdateDrag, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_DragPositionOutOfBounds", &S::m_DragPositionOutOfBounds, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_CaretVisible", &S::m_CaretVisible, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_BlinkCoroutine", &S::m_BlinkCoroutine, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_BlinkStartTime", &S::m_BlinkStartTime, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_DrawStart", &S::m_DrawStart, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_DrawEnd", &S::m_DrawEnd, kScriptFieldFamily | kScriptFieldNotSerialized)
        .Field("m_DragCoroutine", &S::m_DragCoroutine, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_OriginalText", &S::m_OriginalText, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_WasCanceled", &S::m_WasCanceled, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_HasDoneFocusTransition", &S::m_HasDoneFocusTransition, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_ProcessingEvent", &S::m_ProcessingEvent, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_MarkDirtyCallback", &S::m_MarkDirtyCallback, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_UpdateLabelCallback", &S::m_UpdateLabelCallback, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&S::Construct>(".ctor", kScriptMethodFamily)
        .Method<&S::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&S::get_text>("get_text")
        .Method<&S::set_text>("set_text")
        .Method<&S::get_isFocused>("get_isFocused")
        .Method<&S::get_caretBlinkRate>("get_caretBlinkRate")
        .Method<&S::set_caretBlinkRate>("set_caretBlinkRate")
        .Method<&S::get_textComponent>("get_textComponent")
        .Method<&S::set_textComponent>("set_textComponent")
        .Method<&S::get_placeholder>("get_placeholder")
        .Method<&S::set_placeholder>("set_placeholder")
        .Method<&S::get_selectionColor>("get_selectionColor")
        .Method<&S::set_selectionColor>("set_selectionColor")
        .Method<&S::get_onEndEdit>("get_onEndEdit")
        .Method<&S::set_onEndEdit>("set_onEndEdit")
        .Method<&S::get_onValueChange>("get_onValueChange")
        .Method<&S::set_onValueChange>("set_onValueChange")
        .Method<&S::get_onValidateInput>("get_onValidateInput")
        .Method<&S::set_onValidateInput>("set_onValidateInput")
        .Method<&S::get_characterLimit>("get_characterLimit")
        .Method<&S::set_characterLimit>("set_characterLimit")
        .Method<&S::get_contentType>("get_contentType")
        .Method<&S::set_contentType>("set_contentType")
        .Method<&S::get_lineType>("get_lineType")
        .Method<&S::set_lineType>("set_lineType")
        .Method<&S::get_inputType>("get_inputType")
        .Method<&S::set_inputType>("set_inputType")
        .Method<&S::get_keyboardType>("get_keyboardType")
        .Method<&S::set_keyboardType>("set_keyboardType")
        .Method<&S::get_characterValidation>("get_characterValidation")
        .Method<&S::set_characterValidation>("set_characterValidation")
        .Method<&S::get_multiLine>("get_multiLine")
        .Method<&S::get_asteriskChar>("get_asteriskChar")
        .Method<&S::set_asteriskChar>("set_asteriskChar")
        .Method<&S::get_wasCanceled>("get_wasCanceled")
        .Method<&S::get_shouldHideMobileInput>("get_shouldHideMobileInput")
        .Method<&S::set_shouldHideMobileInput>("set_shouldHideMobileInput")
        .Method<&S::get_cachedInputTextGenerator>("get_cachedInputTextGenerator", kScriptMethodFamily)
        .Method<&S::get_caretPosition>("get_caretPosition")
        .Method<&S::set_caretPosition>("set_caretPosition")
        .Method<&S::get_selectionAnchorPosition>("get_selectionAnchorPosition")
        .Method<&S::set_selectionAnchorPosition>("set_selectionAnchorPosition")
        .Method<&S::get_selectionFocusPosition>("get_selectionFocusPosition")
        .Method<&S::set_selectionFocusPosition>("set_selectionFocusPosition")
        .Method<&S::get_clipboard>("get_clipboard", kPrivate)
        .Method<&S::set_clipboard>("set_clipboard", kPrivate)
        .Method<&S::get_caretPositionInternal>("get_caretPositionInternal", kScriptMethodFamily)
        .Method<&S::set_caretPositionInternal>("set_caretPositionInternal", kScriptMethodFamily)
        .Method<&S::get_caretSelectPositionInternal>("get_caretSelectPositionInternal", kScriptMethodFamily)
        .Method<&S::set_caretSelectPositionInternal>("set_caretSelectPositionInternal", kScriptMethodFamily)
        .Method<&S::get_hasSelection>("get_hasSelection", kScriptMethodFamily)
        .Method<&S::InPlaceEditing>("InPlaceEditing", kPrivate)
        .Method<&S::ActivateInputField>("ActivateInputField")
        .Method<&S::ActivateInputFieldInternal>("ActivateInputFieldInternal", kPrivate)
        .Method<&S::DeactivateInputField>("DeactivateInputField")
        .Method<&S::SendOnValueChanged>("SendOnValueChanged", kPrivate)
        .Method<&S::SendOnSubmit>("SendOnSubmit", kScriptMethodFamily)
        .Method<&S::EnforceContentType>("EnforceContentType", kPrivate)
        .Method<&S::SetToCustom>("SetToCustom", kPrivate)
        .Method<&S::SetToCustomIfContentTypeIsNot>("SetToCustomIfContentTypeIsNot", kPrivate)
        .Method<&S::OnEnable>("OnEnable", kHook)
        .Method<&S::OnDisable>("OnDisable", kHook)
        .Method<&S::DoStateTransition>("DoStateTransition", kHook)
        .Method<&S::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&S::OnSelect>("OnSelect", kVirtual)
        .Method<&S::OnDeselect>("OnDeselect", kVirtual)
        .Method<&S::LateUpdate>("LateUpdate", kHook)
        .Method<&S::OnBeginDrag>("OnBeginDrag", kVirtual)
        .Method<&S::OnDrag>("OnDrag", kVirtual)
        .Method<&S::OnEndDrag>("OnEndDrag", kVirtual)
        .Method<&S::OnUpdateSelected>("OnUpdateSelected", kVirtual)
        .Method<&S::AppendString>("Append", kHook)
        .Method<&S::AppendChar>("Append", kHook)
        .Method<&S::Rebuild>("Rebuild", kVirtual)
        .Method<&S::OnPointerClick>("OnPointerClick", kVirtual)
        .Method<&S::OnSubmit>("OnSubmit", kVirtual)
        .Method<&S::IsDestroyedElement>("IsDestroyed", kVirtual)
        .Method<&S::get_elementTransform>("get_transform", kVirtual)
        .Method<&S::ProcessEvent>("ProcessEvent")
        .Method<&S::OnFocus>("OnFocus", kScriptMethodFamily)
        .Method<&S::KeyPressed>("KeyPressed", kScriptMethodFamily)
        .Method<&S::Insert>("Insert", kPrivate)
        .Method<&S::Backspace>("Backspace", kPrivate)
        .Method<&S::ForwardSpace>("ForwardSpace", kPrivate)
        .Method<&S::Delete>("Delete", kPrivate)
        .Method<&S::GetSelectedString>("GetSelectedString", kPrivate)
        .Method<&S::SelectAll>("SelectAll", kScriptMethodFamily)
        .Method<&S::MoveTextStart>("MoveTextStart", kPrivate)
        .Method<&S::MoveTextEnd>("MoveTextEnd", kPrivate)
        .Method<&S::MoveLeft>("MoveLeft", kPrivate)
        .Method<&S::MoveRight>("MoveRight", kPrivate)
        .Method<&S::MoveUpPlain>("MoveUp", kPrivate)
        .Method<&S::MoveUp>("MoveUp", kPrivate)
        .Method<&S::MoveDownPlain>("MoveDown", kPrivate)
        .Method<&S::MoveDown>("MoveDown", kPrivate)
        .Method<&S::FindtNextWordBegin>("FindtNextWordBegin", kPrivate)
        .Method<&S::FindtPrevWordBegin>("FindtPrevWordBegin", kPrivate)
        .Method<&S::DetermineCharacterLine>("DetermineCharacterLine", kPrivate)
        .Method<&S::GetLineStartPosition>("GetLineStartPosition", kPrivate)
        .Method<&S::GetLineEndPosition>("GetLineEndPosition", kPrivate)
        .Method<&S::LineUpCharacterPosition>("LineUpCharacterPosition", kPrivate)
        .Method<&S::LineDownCharacterPosition>("LineDownCharacterPosition", kPrivate)
        .Method<&S::IsValidChar>("IsValidChar", kPrivate)
        .Method<&S::Validate>("Validate", kScriptMethodFamily)
        .Method<&S::UpdateLabel>("UpdateLabel", kScriptMethodFamily)
        .Method<&S::IsSelectionVisible>("IsSelectionVisible", kPrivate)
        .Method<&S::MarkGeometryAsDirty>("MarkGeometryAsDirty", kPrivate)
        .Method<&S::UpdateGeometry>("UpdateGeometry", kPrivate)
        .Method<&S::AssignPositioningIfNeeded>("AssignPositioningIfNeeded", kPrivate)
        .Method<&S::OnFillVBO>("OnFillVBO", kPrivate)
        .Method<&S::GenerateCursor>("GenerateCursor", kPrivate)
        .Method<&S::GenerateHightlight>("GenerateHightlight", kPrivate)
        .Method<&S::CreateCursorVerts>("CreateCursorVerts", kPrivate)
        .Method<&S::SumLineHeights>("SumLineHeights", kPrivate)
        .Method<&S::SetCaretVisible>("SetCaretVisible", kPrivate)
        .Method<&S::SetCaretActive>("SetCaretActive", kPrivate)
        .Method<&S::CaretBlink>("CaretBlink", kPrivate)
        .Method<&S::ScreenToLocal>("ScreenToLocal", kScriptMethodFamily)
        .Method<&S::GetUnclampedCharacterLineFromPosition>("GetUnclampedCharacterLineFromPosition", kPrivate)
        .Method<&S::GetCharacterIndexFromPosition>("GetCharacterIndexFromPosition", kScriptMethodFamily)
        .Method<&S::MayDrag>("MayDrag", kPrivate)
        .Method<&S::MouseDragOutsideRect>("MouseDragOutsideRect", kPrivate);
}
} // namespace TevloEngine::UI
