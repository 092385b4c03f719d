/*
 * Implements automatic GUI layout in two passes over a tree of entries. In a Layout event,
 * controls and groups are added to the current group and get a dummy rectangle; Layout then
 * measures widths, places them, measures heights and places those, in that order because wrapped
 * text needs its width first. In later events the same calls, made in the same order, read the
 * stored rectangles back through each group's cursor. The shared state is
 * GUILayoutUtility::current, whose topLevel is the open group and whose stack holds its parents;
 * the trees survive between events in caches keyed by ID.
 */
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"
#include "ScriptApi/Core/AttributeRecords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloString.h"
#include "ScriptApi/Player/ApplicationApi.h"

namespace TevloEngine
{
namespace
{
using Options = ScriptArrayOf<GUILayoutOption*>;
// A reference to the one static rectangle, not a copy, so this name and the script field
// registered under kDummyRect read the same storage.
const Rect& kDummyRect = GUILayoutUtility::kDummyRect;

template<class T>
T* New()
{
    // Allocates without running a constructor. Callers must follow with Construct, Init or
    // InitWithOptions, or fill the fields themselves as NewOption does.
    return static_cast<T*>(ScriptObjectNew(ScriptClassSlot<T>::klass));
}

// Tests the object's runtime class, including derived classes. A scroll group therefore passes
// IsGroup as well, which is why the dispatchers below ask IsScrollGroup first.
bool IsGroup(const GUILayoutEntry* e) { return ScriptClassIsSubclassOf(e->klass, ScriptClassSlot<GUILayoutGroup>::klass); }
bool IsScrollGroup(const GUILayoutEntry* e) { return ScriptClassIsSubclassOf(e->klass, ScriptClassSlot<GUIScrollGroup>::klass); }
bool IsSizer(const GUILayoutEntry* e) { return ScriptClassIsSubclassOf(e->klass, ScriptClassSlot<GUIWordWrapSizer>::klass); }

// The lower bound is tested first, which matters if the bounds cross: with a = 10 and b = 5, v = 7
// gives 10 but v = 12 gives 5.
float Clamp(float v, float a, float b) { return v < a ? a : (v > b ? b : v); }
// Halves move away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3, whereas floor(v +
// 0.5) alone would turn -2.5 into -2.
float RoundAway(float v) { return v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f); }

int32_t OptionInt(const GUILayoutOption* o)
{
    // The option's value must be a boxed Int32. No numeric conversion takes place, so a boxed
    // Single does not pass the checked cast even if it holds a whole number, and a null value is
    // stopped before the unboxing.
    ScriptObject* v = ScriptCastChecked(o->value, ScriptGetCorlib().int32Class);
    return *static_cast<int32_t*>(ScriptObjectUnbox(ScriptNullCheck(v)));
}
float OptionFloat(const GUILayoutOption* o)
{
    ScriptObject* v = ScriptCastChecked(o->value, ScriptGetCorlib().singleClass);
    return *static_cast<float*>(ScriptObjectUnbox(ScriptNullCheck(v)));
}

GUILayoutOption* NewOption(GUILayoutOption::Type type, ScriptObject* value)
{
    GUILayoutOption* o = New<GUILayoutOption>();
    // GUILayoutOption has no Construct step here; these two fields are all the setup it gets.
    o->type = type;
    o->value = value;
    return o;
}
ScriptObject* BoxFloat(float v) { return ScriptValueBox(ScriptGetCorlib().singleClass, &v); }
ScriptObject* BoxInt(int32_t v) { return ScriptValueBox(ScriptGetCorlib().int32Class, &v); }

Options* OneOption(GUILayoutOption* o)
{
    auto* a = static_cast<Options*>(ScriptArrayNew(ScriptClassSlot<GUILayoutOption>::klass, 1));
    a->Data()[0] = o;
    return a;
}

Event& CurrentEvent()
{
    // Layout calls depend on an event being processed. Without one this raises a null reference to
    // the script instead of dereferencing a null pointer.
    if (Event::s_Current == nullptr)
        ScriptRaiseNullReference("");
    return *Event::s_Current;
}
EventType CurrentType() { return CurrentEvent().get_type(); }

// Spaces are recognised by the identity of the shared space style, not by a flag on the entry. The
// null test is needed because s_SpaceStyle stays null until the first space is made, and an entry
// without a style would otherwise match it.
bool IsSpace(const GUILayoutEntry* c) { return c->m_Style == GUILayoutUtility::s_SpaceStyle && c->m_Style != nullptr; }
GUIStyle* None() { return GUIStyle::get_none(); }
// Compares identity: a separate style with the same settings as none still counts as a real style,
// and its padding is applied.
bool IsNone(const GUIStyle* s) { return s == GUIStyle::s_None; }
} // namespace

// ---- GUILayoutEntry

void GUILayoutEntry::Init(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // A missing style becomes the none style, so later code can read m_Style without a test.
    // InitWithOptions makes no such substitution.
    if (style == nullptr)
        style = None();
    m_Style = style;
    // For a group this also writes into m_Margin, so the margin object has to exist before Init is
    // called.
    ApplyStyleSettings(style);
}

void GUILayoutEntry::InitWithOptions(float minW, float maxW, float minH, float maxH, GUIStyle* style, Options* options)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    m_Style = style;
    // A null style raises here. The style goes first and the options second, so an option such as
    // ExpandWidth(false) wins over the style's own stretch setting.
    ApplyStyleSettings(style);
    ApplyOptions(options);
}

namespace
{
std::string NumberText(float value)
{
    std::string out;
    FormatValue(FormatArg::Single(value), "", out);
    return out;
}

// A null script string prints as empty text.
std::string Utf8Text(const ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

std::string EntryLine(GUILayoutEntry* e)
{
    // The line reads name, style, x range, y range, then width and height limits; a plus sign
    // after a limit pair marks an entry that stretches. A rect with x 10 and width 50 shows its x
    // range as 10 to 60, the end being computed from start plus size.
    const std::string styleName = e->m_Style != nullptr ? Utf8Text(e->m_Style->get_name()) : std::string("NULL");
    const Rect& r = e->rect;
    return std::string(size_t(std::max(GUILayoutEntry::indent, 0)), ' ') + e->klass->fullName.c_str() + "-" + styleName + " (x:" +
        NumberText(r.m_XMin) + "-" + NumberText(r.m_XMin + r.m_Width) + ", y:" + NumberText(r.m_YMin) + "-" +
        NumberText(r.m_YMin + r.m_Height) + ")   -   W: " + NumberText(e->minWidth) + "-" + NumberText(e->maxWidth) +
        (e->stretchWidth != 0 ? "+" : "") + ", H: " + NumberText(e->minHeight) + "-" + NumberText(e->maxHeight) +
        (e->stretchHeight != 0 ? "+" : "");
}
} // namespace

ScriptString* GUILayoutEntry::ToString()
{
    // Children are printed through here, so a group child takes its override.
    if (IsGroup(this))
        return static_cast<GUILayoutGroup*>(this)->ToString();
    return ScriptStringNew(EntryLine(this).c_str());
}

ScriptString* GUILayoutGroup::ToString()
{
    // Taken before indent changes, so the closing brace lines up with the group's own line. The
    // clamp to zero keeps a negative indent from turning into a huge size_t.
    const std::string start(size_t(std::max(indent, 0)), ' ');
    // The margin figure: the room the group's own margin takes across.
    const int32_t margins = m_Margin != nullptr ? m_Margin->get_horizontal() : 0;
    std::string text = start + EntryLine(this).substr(start.size()) + " Margins: " + std::to_string(margins) + " {\n";
    // indent is static and read by EntryLine, so raising it shifts everything printed below this
    // group. A grandchild of an outermost group at indent 0 starts at 8 spaces. It must be lowered
    // again by the same amount, or the following siblings drift to the right.
    indent += 4;
    for (int32_t i = 0; i < EntryCount(); ++i)
        if (GUILayoutEntry* child = entries->Items()->Data()[i])
            text += Utf8Text(child->ToString()) + "\n";
    indent -= 4;
    return ScriptStringNew((text + start + "}").c_str());
}

RectOffset* GUILayoutEntry::get_margin()
{
    // A group answers with its own margin object, because GroupCalc overwrites it with the
    // children's margins when the group has no style. Writing to the style's margin instead would
    // change every user of that style.
    if (IsGroup(this))
        return static_cast<GUILayoutGroup*>(this)->m_Margin;
    return ScriptNullCheck(m_Style)->get_margin();
}

void GUILayoutEntry::CalcWidth()
{
    // The scroll test has to come before the group test, since a scroll group passes both and
    // would lose its scrolling rules. An entry that is neither a group nor a sizer keeps the sizes
    // it was created with.
    if (IsScrollGroup(this))
        return static_cast<GUIScrollGroup*>(this)->ScrollCalcWidth();
    if (IsGroup(this))
        static_cast<GUILayoutGroup*>(this)->GroupCalcWidth();
    else if (IsSizer(this))
        static_cast<GUIWordWrapSizer*>(this)->SizerCalcWidth();
}

void GUILayoutEntry::CalcHeight()
{
    // Heights may depend on widths: a word-wrap sizer measures against rect.m_Width. SetHorizontal
    // must therefore have run on the tree before this.
    if (IsScrollGroup(this))
        return static_cast<GUIScrollGroup*>(this)->ScrollCalcHeight();
    if (IsGroup(this))
        static_cast<GUILayoutGroup*>(this)->GroupCalcHeight();
    else if (IsSizer(this))
        static_cast<GUIWordWrapSizer*>(this)->SizerCalcHeight();
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    if (IsScrollGroup(this))
        return static_cast<GUIScrollGroup*>(this)->ScrollSetHorizontal(x, width);
    if (IsGroup(this))
        return static_cast<GUILayoutGroup*>(this)->GroupSetHorizontal(x, width);
    // A plain entry just records its place. Groups take the branches above, which record theirs
    // and then place their children.
    rect.m_XMin = x;
    rect.m_Width = width;
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    if (IsScrollGroup(this))
        return static_cast<GUIScrollGroup*>(this)->ScrollSetVertical(y, height);
    if (IsGroup(this))
        return static_cast<GUILayoutGroup*>(this)->GroupSetVertical(y, height);
    rect.m_YMin = y;
    rect.m_Height = height;
}

void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    ScriptNullCheck(style);
    // A fixed size rules out stretching: with a fixed width of 120 the result is 0 even if the
    // style asks to stretch. The value is an integer because it acts as a weight when spare room
    // is shared out, not as a flag.
    stretchWidth = style->get_fixedWidth() == 0 && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0 && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
    if (IsGroup(this))
    {
        // Copies the four edges rather than the pointer, so the group's margin can change later
        // without touching the style.
        RectOffset* from = style->get_margin();
        RectOffset* to = static_cast<GUILayoutGroup*>(this)->m_Margin;
        to->set_left(from->get_left());
        to->set_right(from->get_right());
        to->set_top(from->get_top());
        to->set_bottom(from->get_bottom());
    }
}

void GUILayoutEntry::EntryApplyOptions(Options* options)
{
    if (options == nullptr)
        return;
    // Options apply in array order, so a later one overrides an earlier one of the same kind. A
    // null element raises.
    for (uintptr_t i = 0; i < ScriptArrayLength(options); ++i)
    {
        const GUILayoutOption* o = ScriptNullCheck(options->Data()[i]);
        switch (o->type)
        {
        case GUILayoutOption::fixedWidth:
            // Both limits become equal, which leaves no room to grow or shrink, and the stretch
            // weight goes to zero so that spare room passes this entry by.
            minWidth = maxWidth = OptionFloat(o);
            stretchWidth = 0;
            break;
        case GUILayoutOption::fixedHeight:
            minHeight = maxHeight = OptionFloat(o);
            stretchHeight = 0;
            break;
        case GUILayoutOption::minWidth:
            minWidth = OptionFloat(o);
            // Keeps the pair ordered by moving the other limit: a minimum of 100 on an entry with
            // a maximum of 80 raises the maximum to 100. Stretching is left as it was.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOption::maxWidth:
            maxWidth = OptionFloat(o);
            // The maximum wins over an earlier minimum, and a capped entry stops stretching, since
            // a stretch weight would let it grow past the cap.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::minHeight:
            minHeight = OptionFloat(o);
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::maxHeight:
            maxHeight = OptionFloat(o);
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        // The integer is used directly as the weight, so values above 1 are allowed; FlexibleSpace
        // relies on this with 10000.
        case GUILayoutOption::stretchWidth: stretchWidth = OptionInt(o); break;
        case GUILayoutOption::stretchHeight: stretchHeight = OptionInt(o); break;
        // Spacing is read by ApplyOptions for groups. The alignment kinds and equalSize have no
        // effect here.
        default: break;
        }
    }
    // Catches limits that were already crossed when passed in, for example 50 to 30 with just a
    // stretch option, which become 50 to 50. Zero is left alone because it means no maximum has
    // been set, and GroupCalc tests for it.
    if (maxWidth != 0 && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0 && maxHeight < minHeight)
        maxHeight = minHeight;
}

void GUILayoutEntry::ApplyOptions(Options* options)
{
    if (options == nullptr)
        return;
    EntryApplyOptions(options);
    if (!IsGroup(this))
        return;
    auto* g = static_cast<GUILayoutGroup*>(this);
    // A second pass for the settings that belong to groups. It reads the elements without a null
    // test because EntryApplyOptions has already raised on a null one.
    for (uintptr_t i = 0; i < ScriptArrayLength(options); ++i)
    {
        const GUILayoutOption* o = options->Data()[i];
        switch (o->type)
        {
        case GUILayoutOption::fixedWidth:
        case GUILayoutOption::minWidth:
        case GUILayoutOption::maxWidth: g->userSpecifiedHeight = true; break;
        case GUILayoutOption::fixedHeight:
        case GUILayoutOption::minHeight:
        case GUILayoutOption::maxHeight: g->userSpecifiedWidth = true; break;
        // The group stores a float, but the option must carry a boxed Int32; a boxed Single fails
        // the cast in OptionInt.
        case GUILayoutOption::spacing: g->spacing = float(OptionInt(o)); break;
        default: break;
        }
    }
}

// ---- GUILayoutGroup

void GUILayoutGroup::Construct()
{
    entries = static_cast<ScriptListOf<GUILayoutEntry*>*>(
        ScriptCollectionNew(ScriptGetGenericListClass(ScriptNullCheck(ScriptClassSlot<GUILayoutEntry>::klass))));
    isVertical = true;
    resetCoords = false;
    spacing = 0;
    sameSize = true;
    isWindow = false;
    // -1 marks a group that belongs to no window, and Layout tests for exactly this value.
    windowID = -1;
    cursor = 0;
    // These starting numbers are placeholders: measuring a group that has children resets both
    // counts and the four child sizes before adding anything up.
    stretchableCountX = stretchableCountY = 100;
    userSpecifiedWidth = userSpecifiedHeight = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100;
    // Must come before Init, which reaches ApplyStyleSettings and writes the style's edges into
    // this object.
    m_Margin = New<RectOffset>();
    m_Margin->Construct();
    // The zero limits matter: GroupCalc reads a maximum of zero as an instruction to derive the
    // size from the children.
    Init(0, 0, 0, 0, None());
}

void GUILayoutGroup::Add(GUILayoutEntry* entry)
{
    ScriptListAdd(ScriptNullCheck(entries), entry);
}

GUILayoutEntry* GUILayoutGroup::GetNext()
{
    // Hands out entries in the order they were added, so later events must issue the same calls as
    // the Layout event did. With 3 entries, the fourth call finds cursor at 3, and the message
    // speaks of control 3 in a group with only 3 controls.
    if (cursor < EntryCount())
        return entries->Items()->Data()[cursor++];
    const std::string message = "Getting control " + std::to_string(cursor) + "'s position in a group with only " +
        std::to_string(EntryCount()) + " controls when doing " + EventTypeName(int32_t(CurrentEvent().get_rawType())) + "\nAborting";
    ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
}

// One direction of a layout group: the members that hold its sizes and the
// accessors of its edges. A group stacks its children along one direction
// (down in a vertical group, across in a horizontal one) and lines them up
// across the other; both directions share one measuring and one placing pass.
struct GUILayoutAxis
{
    // Limits of an entry on this axis: options before measuring, final values afterwards.
    float GUILayoutEntry::*minSize;
    float GUILayoutEntry::*maxSize;
    // Weight for sharing out spare room; zero means the entry does not grow past its maximum in a
    // stacked direction.
    int32_t GUILayoutEntry::*stretch;
    // Combined size of the children without the group's padding, kept from the measuring pass for
    // the placing pass.
    float GUILayoutGroup::*childMin;
    float GUILayoutGroup::*childMax;
    // Sum of the children's weights, the divisor when spare room is shared out.
    int32_t GUILayoutGroup::*stretchableCount;
    // When set, a group without a style still counts its children's outer margins in its own size
    // instead of passing them to its parent.
    bool GUILayoutGroup::*userSpecified;
    float Rect::*rectStart;
    float Rect::*rectSize;
    // Near is left or top, far is right or bottom.
    int32_t (RectOffset::*nearEdge)();
    int32_t (RectOffset::*farEdge)();
    int32_t (RectOffset::*bothEdges)();
    void (RectOffset::*setNearEdge)(int32_t);
    void (RectOffset::*setFarEdge)(int32_t);
    float (GUIStyle::*fixedSize)();
    bool (GUIStyle::*styleStretches)();
    // Calls to these go through GUILayoutEntry's dispatchers, so measuring or placing a child
    // group recurses into its own children.
    void (GUILayoutEntry::*calc)();
    void (GUILayoutEntry::*place)(float, float);
    // The direction a vertical group stacks its children in.
    bool stackedInVerticalGroup;
    // Across the stacking, a child's widths count with its margins; its
    // heights do not.
    bool acrossCountsMargins;
};

namespace
{

// Initialised by position, and many neighbouring members share a type. Swapping two of them, such
// as the minimum and maximum, still compiles and silently breaks this axis.
const GUILayoutAxis kHorizontalAxis = {&GUILayoutEntry::minWidth, &GUILayoutEntry::maxWidth, &GUILayoutEntry::stretchWidth,
    &GUILayoutGroup::childMinWidth, &GUILayoutGroup::childMaxWidth, &GUILayoutGroup::stretchableCountX,
    &GUILayoutGroup::userSpecifiedWidth, &Rect::m_XMin, &Rect::m_Width, &RectOffset::get_left, &RectOffset::get_right,
    &RectOffset::get_horizontal, &RectOffset::set_left, &RectOffset::set_right, &GUIStyle::get_fixedWidth, &GUIStyle::get_stretchWidth,
    &GUILayoutEntry::CalcWidth, &GUILayoutEntry::SetHorizontal, false, true};
// Must list its members in the same order as the horizontal table. The last two values are
// reversed: vertical groups stack along this axis, and lining up here leaves margins out.
const GUILayoutAxis kVerticalAxis = {&GUILayoutEntry::minHeight, &GUILayoutEntry::maxHeight, &GUILayoutEntry::stretchHeight,
    &GUILayoutGroup::childMinHeight, &GUILayoutGroup::childMaxHeight, &GUILayoutGroup::stretchableCountY,
    &GUILayoutGroup::userSpecifiedHeight, &Rect::m_YMin, &Rect::m_Height, &RectOffset::get_top, &RectOffset::get_bottom,
    &RectOffset::get_vertical, &RectOffset::set_top, &RectOffset::set_bottom, &GUIStyle::get_fixedHeight, &GUIStyle::get_stretchHeight,
    &GUILayoutEntry::CalcHeight, &GUILayoutEntry::SetVertical, true, false};

// Shorthand for calling an edge getter through its member pointer.
int32_t Near(const GUILayoutAxis& a, RectOffset* o) { return (o->*a.nearEdge)(); }
int32_t Far(const GUILayoutAxis& a, RectOffset* o) { return (o->*a.farEdge)(); }
int32_t Both(const GUILayoutAxis& a, RectOffset* o) { return (o->*a.bothEdges)(); }
} // namespace

void GUILayoutGroup::GroupCalc(const GUILayoutAxis& a)
{
    GUIStyle* style = m_Style;
    if (EntryCount() == 0)
    {
        // With no children the group is just its padding: 4 on the left and 6 on the right give a
        // width of 10 for both limits.
        this->*a.minSize = this->*a.maxSize = float(Both(a, style->get_padding()));
        return;
    }
    float& childMin = this->*a.childMin;
    float& childMax = this->*a.childMax;
    // Totals start over because a group can be measured more than once, as ScrollSetVertical does
    // when a vertical bar takes away width.
    childMin = childMax = 0;
    this->*a.stretchableCount = 0;
    int32_t nearMargin = 0, farMargin = 0;
    bool first = true;
    // True when the axis crosses the stacking direction. A vertical group on the horizontal axis
    // gives true against false, so its children are lined up; on the vertical axis both are true,
    // so they are stacked. Horizontal groups work the other way round.
    if (isVertical != a.stackedInVerticalGroup)
    {
        // Lined up: the widest child, and the margins all children leave.
        for (int32_t i = 0; i < EntryCount(); ++i)
        {
            GUILayoutEntry* c = entries->Items()->Data()[i];
            (c->*a.calc)();
            RectOffset* m = c->get_margin();
            // Spaces have no size across the group and their margins do not count, but their
            // weight is still added below.
            if (!IsSpace(c))
            {
                if (first)
                    nearMargin = Near(a, m), farMargin = Far(a, m);
                else
                    nearMargin = std::min(Near(a, m), nearMargin), farMargin = std::min(Far(a, m), farMargin);
                // Widths of 100 with margins 4 and 2, and of 90 with margins 8 and 6, count as 106
                // and 104. The margins shared by both are 4 and 2, so the result after the
                // subtraction below is 106 - 6 = 100.
                const float margins = a.acrossCountsMargins ? float(Both(a, m)) : 0.0f;
                childMin = std::max(c->*a.minSize + margins, childMin);
                childMax = std::max(c->*a.maxSize + margins, childMax);
                first = false;
            }
            this->*a.stretchableCount += c->*a.stretch;
        }
        if (a.acrossCountsMargins)
        {
            // The smallest margins are common to all the children that count, so they lie outside
            // the contents. What a child has beyond them stays inside, as part of the size.
            childMin -= float(nearMargin + farMargin);
            childMax -= float(nearMargin + farMargin);
        }
    }
    else
    {
        // Stacked: the sizes add up, with the larger of two touching margins
        // between neighbours.
        int32_t last = 0;
        for (int32_t i = 0; i < EntryCount(); ++i)
        {
            GUILayoutEntry* c = entries->Items()->Data()[i];
            (c->*a.calc)();
            RectOffset* m = c->get_margin();
            if (!IsSpace(c))
            {
                // Touching margins overlap instead of adding up. A far margin of 4 followed by a
                // near margin of 6 gives a gap of 6. The first child gets no gap, because its near
                // margin is handled with the padding.
                const int32_t gap = first ? 0 : std::max(Near(a, m), last);
                childMin += c->*a.minSize + spacing + float(gap);
                childMax += c->*a.maxSize + spacing + float(gap);
                last = Far(a, m);
                first = false;
            }
            else
            {
                // A space adds its bare size and leaves last untouched, so the margins of the
                // children on either side still meet each other.
                childMin += c->*a.minSize;
                childMax += c->*a.maxSize;
            }
            this->*a.stretchableCount += c->*a.stretch;
        }
        // Each ordinary child added one spacing, one more than there are gaps. Sizes 50 and 30
        // with spacing 5 and a margin gap of 6 add up to 96, and to 91 after this.
        childMin -= spacing;
        childMax -= spacing;
        // The outer edges of the stack: the near margin of the first entry and the far margin of
        // the last one that is not a space.
        nearMargin = Near(a, entries->Items()->Data()[0]->get_margin());
        farMargin = last;
    }
    float padNear = 0, padFar = 0;
    // A styled group absorbs its children's outer margins into its padding, the larger one
    // winning: padding 5 and margin 8 reserve 8. A group without a style reserves nothing and
    // takes those margins as its own, so its parent spaces it as if the children stood there
    // directly.
    if (!IsNone(style) || this->*a.userSpecified)
    {
        padNear = float(std::max(Near(a, style->get_padding()), nearMargin));
        padFar = float(std::max(Far(a, style->get_padding()), farMargin));
    }
    else
    {
        (m_Margin->*a.setNearEdge)(nearMargin);
        (m_Margin->*a.setFarEdge)(farMargin);
    }
    float& minSize = this->*a.minSize;
    float& maxSize = this->*a.maxSize;
    int32_t& stretch = this->*a.stretch;
    // The earlier minimum is kept as a floor, so a minimum set by an option holds even when the
    // contents are smaller.
    minSize = std::max(minSize, childMin + padNear + padFar);
    // Zero means nobody set a maximum, so the group grows as its children can and gathers their
    // weights. A weight of 1 already set, children adding up to 2 and a stretching style give 4.
    // With a maximum in place the group does not stretch.
    if (maxSize == 0)
    {
        stretch += this->*a.stretchableCount + ((style->*a.styleStretches)() ? 1 : 0);
        maxSize = childMax + padNear + padFar;
    }
    else
        stretch = 0;
    // The contents' minimum wins over a smaller maximum, so the limits never cross.
    maxSize = std::max(maxSize, minSize);
    // Comes last so that a style's fixed size overrides both the contents and the options.
    if ((style->*a.fixedSize)() != 0)
    {
        minSize = maxSize = (style->*a.fixedSize)();
        stretch = 0;
    }
}

void GUILayoutGroup::GroupSet(const GUILayoutAxis& a, float start, float size)
{
    rect.*a.rectStart = start;
    rect.*a.rectSize = size;
    if (EntryCount() == 0)
        return;
    // With resetCoords the children are placed relative to the group's own corner; otherwise they
    // share the coordinates the group itself was placed in.
    float p = resetCoords ? 0.0f : start;
    GUIStyle* style = m_Style;
    if (isVertical != a.stackedInVerticalGroup)
    {
        // Lined up: every child spans the group inside the padding or the
        // margins.
        if (!IsNone(style))
        {
            RectOffset* padding = style->get_padding();
            for (int32_t i = 0; i < EntryCount(); ++i)
            {
                GUILayoutEntry* c = entries->Items()->Data()[i];
                const float n = float(std::max(Near(a, c->get_margin()), Near(a, padding)));
                const float f = float(std::max(Far(a, c->get_margin()), Far(a, padding)));
                // Margin and padding overlap, the larger one counting. In a group 200 wide, a
                // child margin of 4 and padding of 10 on both sides leave 180. A stretching child
                // takes all of it; one limited to 120 stays at 120.
                const float s = size - f - n;
                (c->*a.place)(p + n, c->*a.stretch != 0 ? s : Clamp(s, c->*a.minSize, c->*a.maxSize));
            }
        }
        else
        {
            // Undoes the margin taken from the children while measuring, then insets each child by
            // its own. A group at 50 with size 100 and margins 4 and 2 widens to start at 46 with
            // size 106. A child with margins 8 and 6 then lands at 54 with 92 available, and one
            // with 4 and 2 exactly at 50 with 100.
            const float p2 = p - float(Near(a, m_Margin));
            const float s2 = size + float(Both(a, m_Margin));
            for (int32_t i = 0; i < EntryCount(); ++i)
            {
                GUILayoutEntry* c = entries->Items()->Data()[i];
                RectOffset* m = c->get_margin();
                const float s = s2 - float(Both(a, m));
                (c->*a.place)(p2 + float(Near(a, m)), c->*a.stretch != 0 ? s : Clamp(s, c->*a.minSize, c->*a.maxSize));
            }
        }
        return;
    }
    // Without a style the first child starts right at p, since its near margin already lies
    // outside the group's rectangle.
    if (!IsNone(style))
    {
        float padNear = float(Near(a, style->get_padding())), padFar = float(Far(a, style->get_padding()));
        // Follows the measuring pass: the outer child margins and the padding overlap rather than
        // add.
        padNear = std::max(padNear, float(Near(a, entries->Items()->Data()[0]->get_margin())));
        padFar = std::max(padFar, float(Far(a, entries->Items()->Data()[EntryCount() - 1]->get_margin())));
        p += padNear;
        size -= padNear + padFar;
    }
    const float childMin = this->*a.childMin, childMax = this->*a.childMax;
    const int32_t stretchable = this->*a.stretchableCount;
    const float avail = size - spacing * float(EntryCount() - 1);
    // How far the children grow from minimum to maximum. With 100 to 200 in total and 150
    // available, t is 0.5, and a child of 40 to 80 gets 60. Equal totals would divide by zero,
    // hence the test. Too little room clamps t to 0: children keep their minimum and run past the
    // group's end.
    const float t = childMin == childMax ? 0.0f : Clamp((avail - childMin) / (childMax - childMin), 0, 1);
    // Room beyond all the maximums is shared by weight. With 260 available, a maximum of 200 and
    // weights adding up to 3, each unit is worth 20, so a child of weight 2 gains 40. With no
    // weights the room stays empty.
    const float extra = avail > childMax && stretchable > 0 ? (avail - childMax) / float(stretchable) : 0.0f;
    bool first = true;
    int32_t last = 0;
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        GUILayoutEntry* c = entries->Items()->Data()[i];
        const float s = c->*a.minSize + (c->*a.maxSize - c->*a.minSize) * t + extra * float(c->*a.stretch);
        if (!IsSpace(c))
        {
            // Same rule as in measuring: the larger of the two touching margins, and none before
            // the first child. Spaces skip this and leave last as it was.
            const int32_t gap = std::max(first ? 0 : Near(a, c->get_margin()), last);
            p += float(gap);
            last = Far(a, c->get_margin());
            first = false;
        }
        (c->*a.place)(RoundAway(p), RoundAway(s));
        // Advances by the unrounded size so that rounding errors do not pile up. Three children of
        // 33.3 start at 0, 33 and 67, where adding up rounded sizes would put the third at 66.
        p += s + spacing;
    }
}

// These wrappers bind the shared passes to one axis each. The scroll group calls them directly to
// reach the plain group behaviour without going back through the dispatcher.
void GUILayoutGroup::GroupCalcWidth() { GroupCalc(kHorizontalAxis); }
void GUILayoutGroup::GroupCalcHeight() { GroupCalc(kVerticalAxis); }
void GUILayoutGroup::GroupSetHorizontal(float x, float width) { GroupSet(kHorizontalAxis, x, width); }
void GUILayoutGroup::GroupSetVertical(float y, float height) { GroupSet(kVerticalAxis, y, height); }

// ---- GUIScrollGroup

namespace
{
// The room a scroll bar takes across the view: its fixed size and the margin
// before it.
float VerticalBarRoom(GUIStyle* bar) { return ScriptNullCheck(bar)->get_fixedWidth() + float(bar->get_margin()->get_left()); }
// The bar styles are null until someone sets them, so this raises if a bar is needed before its
// style is known.
float HorizontalBarRoom(GUIStyle* bar) { return ScriptNullCheck(bar)->get_fixedHeight() + float(bar->get_margin()->get_top()); }

// In a direction it scrolls, a group asks for at most 32 pixels of its
// contents' size, unless its own options fixed the sizes before measuring.
void AskForScrolledSize(float& minSize, float& maxSize, int32_t& stretch, float oldMin, float oldMax)
{
    if (minSize > 32)
        minSize = 32;
    // Runs after the cap so that an explicit minimum wins: contents of 300 ask for 32, but with an
    // earlier minimum of 100 the group asks for 100.
    if (oldMin != 0)
        minSize = oldMin;
    if (oldMax != 0)
    {
        // An explicit maximum replaces the contents' own and ends stretching, as it does for
        // ordinary entries.
        maxSize = oldMax;
        stretch = 0;
    }
}
} // namespace

void GUIScrollGroup::Construct()
{
    // The base part goes first; it creates the entry list and the margin that the rest of the
    // layout code expects.
    GUILayoutGroup::Construct();
    calcMinWidth = calcMaxWidth = calcMinHeight = calcMaxHeight = 0;
    clientWidth = clientHeight = 0;
    allowHorizontalScroll = allowVerticalScroll = true;
    needsHorizontalScrollbar = needsVerticalScrollbar = false;
    horizontalScrollbar = verticalScrollbar = nullptr;
}

void GUIScrollGroup::ScrollCalcWidth()
{
    // Limits present before measuring are set aside and zeroed, so that GroupCalcWidth reports the
    // size of the contents themselves. They come back in AskForScrolledSize.
    const float oldMin = minWidth, oldMax = maxWidth;
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0;
    GroupCalcWidth();
    // The contents' true limits are kept apart, because the group's own are about to shrink to
    // what it asks of its parent. ScrollSetHorizontal compares against these.
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
        AskForScrolledSize(minWidth, maxWidth, stretchWidth, oldMin, oldMax);
}

void GUIScrollGroup::ScrollSetHorizontal(float x, float width)
{
    const float cw = needsVerticalScrollbar ? width - VerticalBarRoom(verticalScrollbar) : width;
    // The contents do not fit, so they are laid out at their minimum width and scrolled. With a
    // view of 200 and contents of 350, the children are placed across 350 and clientWidth becomes
    // 350.
    if (allowHorizontalScroll && cw < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GroupSetHorizontal(x, calcMinWidth);
        // GroupSetHorizontal wrote the contents' width into rect; the group still occupies just
        // the view width, so it is put back.
        rect.m_Width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    // The contents fit, so they get the view width minus any vertical bar, while rect keeps the
    // full width including the bar.
    GroupSetHorizontal(x, cw);
    rect.m_Width = width;
    clientWidth = cw;
}

void GUIScrollGroup::ScrollCalcHeight()
{
    const float oldMin = minHeight, oldMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0;
    GroupCalcHeight();
    // Saved before the bar's room is added, so these hold the contents alone and can be compared
    // with the visible height later.
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // This flag is decided by ScrollSetHorizontal, so widths have to be placed before heights are
    // measured.
    if (needsHorizontalScrollbar)
    {
        const float bar = HorizontalBarRoom(horizontalScrollbar);
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
        AskForScrolledSize(minHeight, maxHeight, stretchHeight, oldMin, oldMax);
}

void GUIScrollGroup::ScrollSetVertical(float y, float height)
{
    // The visible height is what remains above a horizontal bar.
    const float ch = needsHorizontalScrollbar ? height - HorizontalBarRoom(horizontalScrollbar) : height;
    if (allowVerticalScroll && ch < calcMinHeight)
    {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // A vertical bar takes width: measure the contents again in what is left.
            clientWidth = std::max(rect.m_Width - VerticalBarRoom(verticalScrollbar), calcMinWidth);
            // The call below overwrites rect with the narrower width, so the full width is saved
            // and put back. Narrowing stops at calcMinWidth: with width 200, a bar of 16 and a
            // minimum of 190, the contents get 190 rather than 184, which would have called for a
            // horizontal bar too.
            const float width = rect.m_Width;
            SetHorizontal(rect.m_XMin, clientWidth);
            // Wrapped text can become taller in the narrower width. This refreshes calcMinHeight,
            // which the lines below then use as the contents' height.
            CalcHeight();
            rect.m_Width = width;
        }
        // The contents' limits are in place just for the placing call; afterwards the group has
        // its own again.
        const float oldMin = minHeight, oldMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GroupSetVertical(y, calcMinHeight);
        minHeight = oldMin;
        maxHeight = oldMax;
        // As with widths, rect keeps the visible height while clientHeight records the full
        // contents.
        rect.m_Height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GroupSetVertical(y, ch);
    rect.m_Height = height;
    clientHeight = ch;
}

// ---- GUIWordWrapSizer

void GUIWordWrapSizer::Construct(GUIStyle* style, GUIContent* from, Options* options)
{
    // The zero limits mean unknown, so whatever is nonzero after the options came from an option.
    Init(0, 0, 0, 0, style);
    // Measuring happens later, after the caller has returned, so the sizer keeps its own copy of
    // the content instead of pointing at the caller's.
    content = New<GUIContent>();
    content->ConstructCopy(from);
    EntryApplyOptions(options);
    // Kept apart from minHeight and maxHeight because SizerCalcHeight overwrites those, and a
    // second measurement has to tell a forced height from a computed one.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapSizer::SizerCalcWidth()
{
    // Skips the text measurement when both limits are known. Otherwise the missing ones alone are
    // filled in, so a width given by an option survives.
    if (minWidth != 0 && maxWidth != 0)
        return;
    float mn = 0, mx = 0;
    m_Style->CalcMinMaxWidth(content, &mn, &mx);
    if (minWidth == 0)
        minWidth = mn;
    if (maxWidth == 0)
        maxWidth = mx;
}

void GUIWordWrapSizer::SizerCalcHeight()
{
    if (forcedMinHeight != 0 && forcedMaxHeight != 0)
        return;
    // Uses the width assigned by SetHorizontal, so calling this earlier would wrap the text at a
    // stale width. With a maximum of 80 forced and a text height of 55, the limits become 55 and
    // 80.
    const float h = m_Style->CalcHeight(content, rect.m_Width);
    minHeight = forcedMinHeight != 0 ? forcedMinHeight : h;
    maxHeight = forcedMaxHeight != 0 ? forcedMaxHeight : h;
}

// ---- LayoutCache

void LayoutCache::Construct()
{
    topLevel = New<GUILayoutGroup>();
    topLevel->Construct();
    // The stack starts without an array; the first Push makes one with 4 slots.
    layoutGroups = nullptr;
    layoutGroupCount = 0;
    windows = New<GUILayoutGroup>();
    windows->Construct();
    // The root group sits at the bottom of the stack and has to stay there for as long as groups
    // are opened and closed above it.
    Push(topLevel);
}

void LayoutCache::Push(GUILayoutGroup* group)
{
    const uintptr_t capacity = ScriptArrayLength(layoutGroups);
    // Grows when full, doubling from 4 to 8 to 16. Managed arrays have a fixed length, so the
    // groups move to a new one.
    if (uintptr_t(layoutGroupCount) == capacity)
    {
        auto* grown = static_cast<ScriptArrayOf<GUILayoutGroup*>*>(
            ScriptArrayNew(ScriptClassSlot<GUILayoutGroup>::klass, intptr_t(capacity == 0 ? 4 : capacity * 2)));
        for (int32_t i = 0; i < layoutGroupCount; ++i)
            grown->Data()[i] = layoutGroups->Data()[i];
        // SelectIDList lets two caches refer to one array. After growing, just this cache has the
        // new array, which is why Begin copies the array and the count back to the stored cache
        // after pushing.
        layoutGroups = grown;
    }
    layoutGroups->Data()[layoutGroupCount++] = group;
}

GUILayoutGroup* LayoutCache::Pop()
{
    if (layoutGroupCount == 0)
        ScriptRaiseCorlib("System", "InvalidOperationException", "Stack empty.");
    GUILayoutGroup* top = layoutGroups->Data()[--layoutGroupCount];
    // Clears the freed slot so that the stack does not keep the popped group alive for the garbage
    // collector.
    layoutGroups->Data()[layoutGroupCount] = nullptr;
    return top;
}

// ---- GUILayoutUtility

LayoutCache* GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    // Windows and ordinary layouts have separate tables, so a window ID and an instance ID with
    // the same number do not share a tree.
    ScriptObject*& slot = isWindow ? storedWindows : storedLayouts;
    // The table is made on first use and maps an integer ID to its LayoutCache.
    if (slot == nullptr)
        slot = ScriptCollectionNew(ScriptGetGenericDictionaryClass(ScriptGetCorlib().int32Class, ScriptClassSlot<LayoutCache>::klass));
    auto* map = static_cast<ScriptHashedCollection*>(slot);
    LayoutCache* cache = nullptr;
    const int32_t entry = ScriptHashedFind(map, &instanceID);
    if (entry >= 0)
        cache = *static_cast<LayoutCache**>(ScriptHashedValueAt(map, entry));
    else
    {
        cache = New<LayoutCache>();
        cache->Construct();
        ScriptHashedAdd(map, &instanceID, &cache, true);
    }
    // current is one object that is reused; switching IDs copies the four fields into it and does
    // not replace it.
    if (current == nullptr)
    {
        current = New<LayoutCache>();
        current->Construct();
    }
    // These copies are shallow: both caches now refer to the same groups, but later assignments to
    // current's fields do not reach the stored cache. The cache is returned so that callers can
    // update it as well.
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->layoutGroupCount = cache->layoutGroupCount;
    current->windows = cache->windows;
    return cache;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    LayoutCache* cache = SelectIDList(instanceID, false);
    // A Layout event throws the old tree away and starts an empty one. Other events go on with the
    // tree that the last Layout built for this ID, whose rectangles are already known.
    if (CurrentType() == EventType::Layout)
    {
        GUILayoutGroup* root = New<GUILayoutGroup>();
        root->Construct();
        // Written to both, because current is overwritten at the next switch and the later events
        // of this ID find the tree through the cache.
        current->topLevel = cache->topLevel = root;
        current->ClearStack();
        current->Push(root);
        // Has to follow Push, which may have allocated a new array and has changed the count.
        cache->layoutGroups = current->layoutGroups;
        cache->layoutGroupCount = current->layoutGroupCount;
        GUILayoutGroup* windows = New<GUILayoutGroup>();
        windows->Construct();
        current->windows = cache->windows = windows;
    }
    else
    {
        current->topLevel = cache->topLevel;
        current->layoutGroups = cache->layoutGroups;
        current->layoutGroupCount = cache->layoutGroupCount;
        current->windows = cache->windows;
    }
}

void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, Options* options)
{
    // Looks in the window table; from here on the steps match Begin, except that the root carries
    // a style, options and a window ID.
    LayoutCache* cache = SelectIDList(windowID, true);
    if (CurrentType() == EventType::Layout)
    {
        GUILayoutGroup* root = New<GUILayoutGroup>();
        root->Construct();
        root->m_Style = style;
        // A null style raises here. For the root this also copies the style's margin into the
        // group's own.
        root->ApplyStyleSettings(ScriptNullCheck(style));
        // Any value other than -1 makes Layout treat this root through LayoutSingleGroup instead
        // of fitting it to the screen.
        root->windowID = windowID;
        if (options != nullptr)
            root->ApplyOptions(options);
        current->topLevel = cache->topLevel = root;
        current->ClearStack();
        current->Push(root);
        cache->layoutGroups = current->layoutGroups;
        cache->layoutGroupCount = current->layoutGroupCount;
        GUILayoutGroup* windows = New<GUILayoutGroup>();
        windows->Construct();
        current->windows = cache->windows = windows;
    }
    else
    {
        current->topLevel = cache->topLevel;
        current->layoutGroups = cache->layoutGroups;
        current->layoutGroupCount = cache->layoutGroupCount;
        current->windows = cache->windows;
    }
}

void GUILayoutUtility::Layout()
{
    GUILayoutGroup* top = current->topLevel;
    if (top->windowID == -1)
    {
        // The order is fixed: measure widths, place them, then measure heights, since the height
        // of wrapped text depends on the width it was given.
        top->CalcWidth();
        // The root takes the screen width unless its contents need less: on a screen of 800, a
        // maximum of 300 gives 300.
        top->SetHorizontal(0, std::min(float(Screen::get_width()), top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0, std::min(float(Screen::get_height()), top->maxHeight));
    }
    else
        LayoutSingleGroup(top);
    // Groups held in windows are laid out separately from the main tree and take no room in it.
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFromEditorWindow()
{
    GUILayoutGroup* top = current->topLevel;
    top->CalcWidth();
    // Uses the full screen size even when the contents' maximum is smaller, unlike Layout.
    top->SetHorizontal(0, float(Screen::get_width()));
    top->CalcHeight();
    top->SetVertical(0, float(Screen::get_height()));
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* toplevel)
{
    // The cast is unchecked, so this list must contain groups and no plain entries.
    for (int32_t i = 0; i < toplevel->EntryCount(); ++i)
        LayoutSingleGroup(static_cast<GUILayoutGroup*>(toplevel->entries->Items()->Data()[i]));
    // Rewinds the list so that the next events read its groups from the first one again.
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* i)
{
    if (!i->isWindow)
    {
        // Read before CalcWidth, which rewrites both limits. With limits of 100 and 300 and
        // contents needing 400, measuring raises the maximum to 400, and the clamp brings the
        // width back to 300.
        const float minW = i->minWidth, maxW = i->maxWidth;
        i->CalcWidth();
        i->SetHorizontal(i->rect.m_XMin, Clamp(i->maxWidth, minW, maxW));
        const float minH = i->minHeight, maxH = i->maxHeight;
        i->CalcHeight();
        i->SetVertical(i->rect.m_YMin, Clamp(i->maxHeight, minH, maxH));
        return;
    }
    i->CalcWidth();
    // A window's position and wanted size come from the window itself. The layout just forces the
    // size into the measured limits: a width of 80 with a minimum of 120 becomes 120.
    const Rect r = Internal_GetWindowRect(i->windowID);
    i->SetHorizontal(r.m_XMin, Clamp(r.m_Width, i->minWidth, i->maxWidth));
    i->CalcHeight();
    i->SetVertical(r.m_YMin, Clamp(r.m_Height, i->minHeight, i->maxHeight));
    // Reports the corrected rectangle back under the same ID, so that the window and its layout
    // agree.
    Internal_MoveWindow(i->windowID, i->rect);
}

GUILayoutGroup* GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(ScriptTypeObject* layoutType)
{
    ScriptClass* klass = layoutType != nullptr ? ScriptTypeObjectGetClass(layoutType) : nullptr;
    // Has to be checked before the cast at the end, since the type comes from the caller.
    if (!ScriptClassIsSubclassOf(klass, ScriptClassSlot<GUILayoutGroup>::klass))
        ScriptRaiseCorlib("System", "ArgumentException", "LayoutType needs to be of type GUILayoutGroup");
    // The common case skips the constructor lookup and the runtime call.
    if (klass == ScriptClassSlot<GUILayoutGroup>::klass)
    {
        auto* plain = New<GUILayoutGroup>();
        plain->Construct();
        return plain;
    }
    // A class of its own (a scroll group, a script's group) runs its own
    // constructor, as Activator would.
    const ScriptMethod* constructor = ScriptClassFindMethod(klass, ".ctor", 0, kScriptFindInstance | kScriptFindThisClassOnly);
    // The lookup covers this class alone, so a constructor inherited from GUILayoutGroup does not
    // count. Abstract classes are turned away before anything is allocated.
    if (constructor == nullptr || ScriptClassIsAbstract(klass))
        ScriptRaiseCorlib("System", "MissingMethodException", "No parameterless constructor defined for this object.");
    ScriptObject* made = ScriptObjectNew(klass);
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(constructor, made, nullptr, &exception);
    // An exception from a script's constructor is collected by the invoke and raised again here,
    // so a half-built group is not returned.
    if (exception != nullptr)
        ScriptRaise(exception);
    return static_cast<GUILayoutGroup*>(made);
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, Options* options)
{
    return BeginLayoutGroupOfType(style, options, static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(ScriptClassSlot<GUILayoutGroup>::klass)));
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroupOfType(GUIStyle* style, Options* options, ScriptTypeObject* layoutType)
{
    GUILayoutGroup* g = nullptr;
    const EventType type = CurrentType();
    // Once an event is Used, a fresh group is added too. The stored entries are not read in that
    // case, so a mismatch in the order of calls raises nothing.
    if (type == EventType::Layout || type == EventType::Used)
    {
        g = CreateGUILayoutGroupInstanceOfType(layoutType);
        g->m_Style = style;
        g->ApplyStyleSettings(ScriptNullCheck(style));
        if (options != nullptr)
            g->ApplyOptions(options);
        // The new group becomes a child of the group that is open now, before it becomes the open
        // one itself.
        current->topLevel->Add(g);
    }
    else
    {
        GUILayoutEntry* next = current->topLevel->GetNext();
        // The entry at this position has to be the group added during Layout. If a script drew a
        // label there in Layout and opens a group now, the order differs and this raises.
        if (!IsGroup(next))
        {
            const std::string message = std::string("GUILayout: Mismatched LayoutGroup.") + EventTypeName(int32_t(type));
            ScriptRaiseCorlib("System", "ArgumentException", message.c_str());
        }
        g = static_cast<GUILayoutGroup*>(next);
        // The group is read again in every later event, so its cursor goes back to the start;
        // otherwise the second event would find it exhausted and GetNext would raise.
        g->ResetCursor();
    }
    // The stack's top and topLevel have to name the same group; EndLayoutGroup restores topLevel
    // from the stack.
    current->Push(g);
    current->topLevel = g;
    return g;
}

void GUILayoutUtility::EndLayoutGroup()
{
    (void)CurrentEvent();
    current->Pop();
    // One closing call too many pops the root itself and leaves nothing to return to, which is
    // reported instead of reading below the array.
    if (current->layoutGroupCount == 0)
        ScriptRaiseCorlib("System", "InvalidOperationException", "Stack empty.");
    current->topLevel = current->layoutGroups->Data()[current->layoutGroupCount - 1];
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, Options* options) { return DoGetRect(content, style, options); }
Rect GUILayoutUtility::GetRectSized(float width, float height, GUIStyle* style, Options* options)
{
    // Equal limits give an exact size, which the options may still change.
    return DoGetRectLimits(width, width, height, height, style, options);
}

Rect GUILayoutUtility::DoGetRect(GUIContent* content, GUIStyle* style, Options* options)
{
    // Rejected calls stop here, before the tree or a cursor is touched.
    GUIUtility::CheckOnGUI();
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        ScriptNullCheck(style);
        // If the height depends on the width, it cannot be known yet, so a sizer postpones the
        // measurement until widths are placed. Other content has one natural size, used for both
        // limits.
        if (style->get_isHeightDependantOnWidth())
        {
            GUIWordWrapSizer* sizer = New<GUIWordWrapSizer>();
            sizer->Construct(style, content, options);
            current->topLevel->Add(sizer);
        }
        else
        {
            const Vector2 size = style->CalcSize(content);
            GUILayoutEntry* entry = New<GUILayoutEntry>();
            entry->InitWithOptions(size.x, size.x, size.y, size.y, style, options);
            current->topLevel->Add(entry);
        }
        // Positions do not exist until Layout has run, so callers must not rely on the rectangle
        // they get during this event.
        return kDummyRect;
    }
    // Returns without calling GetNext, so the cursor stays where it is.
    if (type == EventType::Used)
        return kDummyRect;
    // The rectangle computed by the last Layout. Reading it moves the cursor, so each control must
    // ask exactly once per event.
    return current->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::DoGetRectLimits(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, Options* options)
{
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        // As in DoGetRect, but with limits given by the caller, so no content is measured.
        GUILayoutEntry* entry = New<GUILayoutEntry>();
        entry->InitWithOptions(minWidth, maxWidth, minHeight, maxHeight, style, options);
        current->topLevel->Add(entry);
        return kDummyRect;
    }
    if (type == EventType::Used)
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    // One shared instance, because IsSpace recognises spaces by this very pointer.
    if (s_SpaceStyle == nullptr)
    {
        s_SpaceStyle = New<GUIStyle>();
        s_SpaceStyle->Construct();
    }
    // Set again on each call, since the shared object can be changed elsewhere. With stretching
    // on, ApplyStyleSettings would give every space a weight across its group.
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

// ---- GUILayout

GUILayoutOption* GUILayout::Width(float width) { return NewOption(GUILayoutOption::fixedWidth, BoxFloat(width)); }
GUILayoutOption* GUILayout::Height(float height) { return NewOption(GUILayoutOption::fixedHeight, BoxFloat(height)); }
// The flag is boxed as the integer 1 or 0 because OptionInt accepts an Int32 and not a Boolean.
GUILayoutOption* GUILayout::ExpandWidth(bool expand) { return NewOption(GUILayoutOption::stretchWidth, BoxInt(expand ? 1 : 0)); }
GUILayoutOption* GUILayout::ExpandHeight(bool expand) { return NewOption(GUILayoutOption::stretchHeight, BoxInt(expand ? 1 : 0)); }

void GUILayout::Label(ScriptString* text, Options* options)
{
    DoLabel(GUIContent::Temp(text), ScriptNullCheck(GUI::get_skin())->m_label, options);
}
void GUILayout::LabelImage(Texture* image, Options* options)
{
    DoLabel(GUIContent::TempImage(image), ScriptNullCheck(GUI::get_skin())->m_label, options);
}
void GUILayout::DoLabel(GUIContent* content, GUIStyle* style, Options* options)
{
    // GetRect runs in each event, also when nothing is drawn: in Layout it adds the entry, and
    // later it moves the cursor. Skipping it in one event would shift the controls that follow.
    GUI::LabelContent(GUILayoutUtility::GetRect(content, style, options), content, style);
}
bool GUILayout::Button(ScriptString* text, Options* options)
{
    return DoButton(GUIContent::Temp(text), ScriptNullCheck(GUI::get_skin())->m_button, options);
}
bool GUILayout::DoButton(GUIContent* content, GUIStyle* style, Options* options)
{
    return GUI::ButtonContent(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::Space(float pixels)
{
    GUIUtility::CheckOnGUI();
    GUIStyle* space = GUILayoutUtility::get_spaceStyle();
    // A space extends along the direction its group stacks in and has zero size across. Space(20)
    // in a vertical group becomes an entry 0 wide and exactly 20 high, with the option also
    // switching vertical stretching off.
    if (GUILayoutUtility::current->topLevel->isVertical)
        GUILayoutUtility::GetRectSized(0, pixels, space, OneOption(Height(pixels)));
    else
        GUILayoutUtility::GetRectSized(pixels, 0, space, OneOption(Width(pixels)));
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    GUILayoutOption* option = GUILayoutUtility::current->topLevel->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // Replaces the boxed 1 with a weight of 10000, so the space takes nearly all the spare room:
    // next to one stretching button of weight 1 it gets 10000 of 10001 parts. It must stay a boxed
    // Int32 for OptionInt.
    option->value = BoxInt(10000);
    GUILayoutUtility::GetRectSized(0, 0, GUILayoutUtility::get_spaceStyle(), OneOption(option));
}

void GUILayout::BeginHorizontal(Options* options) { BeginHorizontalContent(GUIContent::none, GUIStyle::get_none(), options); }
void GUILayout::BeginHorizontalStyled(GUIStyle* style, Options* options) { BeginHorizontalContent(GUIContent::none, style, options); }
void GUILayout::BeginHorizontalContent(GUIContent* content, GUIStyle* style, Options* options)
{
    GUILayoutGroup* g = GUILayoutUtility::BeginLayoutGroup(style, options);
    // New groups start out vertical, so the direction is set here, before children are added and
    // before Layout measures. Space and FlexibleSpace read it while the group is open.
    g->isVertical = false;
    // A box is drawn behind the group if there is a style or content to show. It uses the group's
    // rectangle, which is not computed yet during a Layout event.
    if (style != GUIStyle::get_none() || content != GUIContent::none)
        GUI::Box(g->rect, content, style);
}
void GUILayout::EndHorizontal() { GUILayoutUtility::EndLayoutGroup(); }
void GUILayout::BeginVertical(Options* options) { BeginVerticalContent(GUIContent::none, GUIStyle::get_none(), options); }
void GUILayout::BeginVerticalContent(GUIContent* content, GUIStyle* style, Options* options)
{
    GUILayoutGroup* g = GUILayoutUtility::BeginLayoutGroup(style, options);
    g->isVertical = true;
    // Unlike the horizontal version, content alone does not lead to a box; it is drawn when a
    // style is given.
    if (style != GUIStyle::get_none())
        GUI::Box(g->rect, content, style);
}
void GUILayout::EndVertical() { GUILayoutUtility::EndLayoutGroup(); }

void RegisterIMGUILayoutScriptClasses(ScriptImage* image)
{
    // Classes are registered from base to derived, because a builder needs its parent's class.
    // Field names and signatures here are what managed code binds to, so renaming a C++ member
    // must leave the quoted name alone.
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kPrivate = kScriptFieldPrivate;
    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate | kScriptFieldStatic;
    ScriptRegisterEnum<GUILayoutOption::Type>(image, ns, "GUILayoutOption/Type",
        {{"fixedWidth", GUILayoutOption::fixedWidth}, {"fixedHeight", GUILayoutOption::fixedHeight},
            {"minWidth", GUILayoutOption::minWidth}, {"maxWidth", GUILayoutOption::maxWidth}, {"minHeight", GUILayoutOption::minHeight},
            {"maxHeight", GUILayoutOption::maxHeight}, {"stretchWidth", GUILayoutOption::stretchWidth},
            {"stretchHeight", GUILayoutOption::stretchHeight}, {"alignStart", GUILayoutOption::alignStart},
            {"alignMiddle", GUILayoutOption::alignMiddle}, {"alignEnd", GUILayoutOption::alignEnd},
            {"alignJustify", GUILayoutOption::alignJustify}, {"equalSize", GUILayoutOption::equalSize},
            {"spacing", GUILayoutOption::spacing}});
    ScriptClassBuilder<GUILayoutOption>(image, ns, "GUILayoutOption", corlib.objectClass, kScriptClassPublic | kScriptClassSealed)
        .Field("type", &GUILayoutOption::type, kPrivate)
        .Field("value", &GUILayoutOption::value, kPrivate);
    // The two constructors share the name .ctor and differ in their parameters, the second having
    // the options array at the end. The returned class is the parent for groups and sizers below.
    ScriptClass* entry = ScriptClassBuilder<GUILayoutEntry>(image, ns, "GUILayoutEntry", corlib.objectClass)
        .Field("minWidth", &GUILayoutEntry::minWidth)
        .Field("maxWidth", &GUILayoutEntry::maxWidth)
        .Field("minHeight", &GUILayoutEntry::minHeight)
        .Field("maxHeight", &GUILayoutEntry::maxHeight)
        .Field("rect", &GUILayoutEntry::rect)
        .Field("stretchWidth", &GUILayoutEntry::stretchWidth)
        .Field("stretchHeight", &GUILayoutEntry::stretchHeight)
        .Field("m_Style", &GUILayoutEntry::m_Style, kPrivate)
        .StaticField("kDummyRect", &GUILayoutUtility::kDummyRect, kPrivateStatic)
        .StaticField("indent", &GUILayoutEntry::indent, kScriptFieldFamily | kScriptFieldStatic)
        .Method<&GUILayoutEntry::Init>(".ctor")
        .Method<&GUILayoutEntry::InitWithOptions>(".ctor")
        .Method<&GUILayoutEntry::ToString>("ToString", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&GUILayoutEntry::get_margin>("get_margin")
        .Method<&GUILayoutEntry::CalcWidth>("CalcWidth")
        .Method<&GUILayoutEntry::CalcHeight>("CalcHeight")
        .Method<&GUILayoutEntry::SetHorizontal>("SetHorizontal")
        .Method<&GUILayoutEntry::SetVertical>("SetVertical")
        .Method<&GUILayoutEntry::ApplyStyleSettings>("ApplyStyleSettings")
        .Method<&GUILayoutEntry::ApplyOptions>("ApplyOptions");
    // Adds no measuring or placing methods of its own: scripts call those on GUILayoutEntry, which
    // picks the group version from the object's class.
    ScriptClass* group = ScriptClassBuilder<GUILayoutGroup>(image, ns, "GUILayoutGroup", entry)
        .Field("entries", &GUILayoutGroup::entries)
        .Field("isVertical", &GUILayoutGroup::isVertical)
        .Field("resetCoords", &GUILayoutGroup::resetCoords)
        .Field("spacing", &GUILayoutGroup::spacing)
        .Field("sameSize", &GUILayoutGroup::sameSize)
        .Field("isWindow", &GUILayoutGroup::isWindow)
        .Field("windowID", &GUILayoutGroup::windowID)
        .Field("cursor", &GUILayoutGroup::cursor, kPrivate)
        .Field("stretchableCountX", &GUILayoutGroup::stretchableCountX, kScriptFieldFamily)
        .Field("stretchableCountY", &GUILayoutGroup::stretchableCountY, kScriptFieldFamily)
        .Field("userSpecifiedWidth", &GUILayoutGroup::userSpecifiedWidth, kScriptFieldFamily)
        .Field("userSpecifiedHeight", &GUILayoutGroup::userSpecifiedHeight, kScriptFieldFamily)
        .Field("childMinWidth", &GUILayoutGroup::childMinWidth, kScriptFieldFamily)
        .Field("childMaxWidth", &GUILayoutGroup::childMaxWidth, kScriptFieldFamily)
        .Field("childMinHeight", &GUILayoutGroup::childMinHeight, kScriptFieldFamily)
        .Field("childMaxHeight", &GUILayoutGroup::childMaxHeight, kScriptFieldFamily)
        .Field("m_Margin", &GUILayoutGroup::m_Margin, kPrivate)
        .Method<&GUILayoutGroup::Construct>(".ctor")
        .Method<&GUILayoutGroup::ToString>("ToString", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&GUILayoutGroup::Add>("Add")
        .Method<&GUILayoutGroup::ResetCursor>("ResetCursor")
        .Method<&GUILayoutGroup::GetNext>("GetNext");
    // The parameterless constructor registered here is what CreateGUILayoutGroupInstanceOfType
    // looks up when a scroll group is requested by type.
    ScriptClassBuilder<GUIScrollGroup>(image, ns, "GUIScrollGroup", group)
        .Field("calcMinWidth", &GUIScrollGroup::calcMinWidth)
        .Field("calcMaxWidth", &GUIScrollGroup::calcMaxWidth)
        .Field("calcMinHeight", &GUIScrollGroup::calcMinHeight)
        .Field("calcMaxHeight", &GUIScrollGroup::calcMaxHeight)
        .Field("clientWidth", &GUIScrollGroup::clientWidth)
        .Field("clientHeight", &GUIScrollGroup::clientHeight)
        .Field("allowHorizontalScroll", &GUIScrollGroup::allowHorizontalScroll)
        .Field("allowVerticalScroll", &GUIScrollGroup::allowVerticalScroll)
        .Field("needsHorizontalScrollbar", &GUIScrollGroup::needsHorizontalScrollbar)
        .Field("needsVerticalScrollbar", &GUIScrollGroup::needsVerticalScrollbar)
        .Field("horizontalScrollbar", &GUIScrollGroup::horizontalScrollbar)
        .Field("verticalScrollbar", &GUIScrollGroup::verticalScrollbar)
        .Method<&GUIScrollGroup::Construct>(".ctor");
    ScriptClassBuilder<GUIWordWrapSizer>(image, ns, "GUIWordWrapSizer", entry, kScriptClassSealed)
        .Field("content", &GUIWordWrapSizer::content, kPrivate)
        .Field("forcedMinHeight", &GUIWordWrapSizer::forcedMinHeight, kPrivate)
        .Field("forcedMaxHeight", &GUIWordWrapSizer::forcedMaxHeight, kPrivate)
        .Method<&GUIWordWrapSizer::Construct>(".ctor");
    // The slash in the name marks a class nested in GUILayoutUtility. Its klass slot is also used
    // when SelectIDList builds the dictionaries.
    ScriptClassBuilder<LayoutCache>(image, ns, "GUILayoutUtility/LayoutCache", corlib.objectClass, kScriptClassSealed)
        .Field("topLevel", &LayoutCache::topLevel)
        .Field("layoutGroups", &LayoutCache::layoutGroups)
        .Field("layoutGroupCount", &LayoutCache::layoutGroupCount, kPrivate)
        .Field("windows", &LayoutCache::windows)
        .Method<&LayoutCache::Construct>(".ctor");
    // The macro supplies the method rows, so a method added to its list is registered without a
    // row here.
    ScriptClassBuilder<GUILayoutUtility>(image, ns, "GUILayoutUtility", corlib.objectClass)
        .StaticField("storedLayouts", &GUILayoutUtility::storedLayouts, kPrivateStatic)
        .StaticField("storedWindows", &GUILayoutUtility::storedWindows, kPrivateStatic)
        .StaticField("current", &GUILayoutUtility::current, kPrivateStatic)
        .StaticField("s_SpaceStyle", &GUILayoutUtility::s_SpaceStyle, kPrivateStatic)
        .StaticField("kDummyRect", &GUILayoutUtility::kDummyRect, kPrivateStatic)
        TEVLO_GUI_LAYOUT_UTILITY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // Differently named C++ functions become overloads of one managed name, such as LabelImage and
    // Label. The number in each MethodRecord is the position of the options array among the
    // parameters, counted from 0, which lets scripts pass options as a loose argument list; it has
    // to change whenever parameters are added before that array.
    ScriptClassBuilder<GUILayout>(image, ns, "GUILayout", corlib.objectClass)
        .Method<&GUILayout::Width>("Width")
        .Method<&GUILayout::Height>("Height")
        .Method<&GUILayout::ExpandWidth>("ExpandWidth")
        .Method<&GUILayout::ExpandHeight>("ExpandHeight")
        .Method<&GUILayout::LabelImage>("Label")
        .MethodRecord(ParamArrayRecord(), 1)
        .Method<&GUILayout::Label>("Label")
        .MethodRecord(ParamArrayRecord(), 1)
        .Method<&GUILayout::DoLabel>("DoLabel", kScriptMethodPrivate)
        .Method<&GUILayout::Button>("Button")
        .MethodRecord(ParamArrayRecord(), 1)
        .Method<&GUILayout::DoButton>("DoButton", kScriptMethodPrivate)
        .Method<&GUILayout::Space>("Space")
        .Method<&GUILayout::FlexibleSpace>("FlexibleSpace")
        .Method<&GUILayout::BeginHorizontal>("BeginHorizontal")
        .MethodRecord(ParamArrayRecord(), 0)
        .Method<&GUILayout::BeginHorizontalStyled>("BeginHorizontal")
        .MethodRecord(ParamArrayRecord(), 1)
        .Method<&GUILayout::BeginHorizontalContent>("BeginHorizontal")
        .MethodRecord(ParamArrayRecord(), 2)
        .Method<&GUILayout::EndHorizontal>("EndHorizontal")
        .Method<&GUILayout::BeginVertical>("BeginVertical")
        .MethodRecord(ParamArrayRecord(), 0)
        .Method<&GUILayout::BeginVerticalContent>("BeginVertical")
        .MethodRecord(ParamArrayRecord(), 2)
        .Method<&GUILayout::EndVertical>("EndVertical");
}
} // namespace TevloEngine
