/*
 * Places children in a grid of equal cells, and sizes a rect to its content or to an aspect ratio.
 * The grid first works out its width and height needs, then sets its children in two passes: the
 * axis 0 pass fixes anchors and sizes, and the axis 1 pass computes the positions on both axes.
 * ContentSizeFitter takes its size from LayoutUtility during layout, while AspectRatioFitter
 * resizes its rect at once whenever it is marked dirty. Both fitters, like the grid, record what
 * they drive in a tracker before they write it. Values that can be loaded without passing a setter
 * are checked again where they are used.
 */
#include "Libraries/UI/GridAndFitters.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include "Libraries/UI/Collections.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine::UI
{
namespace
{
using Support::Virtual;
constexpr DrivenTransformProperties kSizeDeltaX = DrivenTransformProperties(0x1000);
constexpr DrivenTransformProperties kSizeDeltaY = DrivenTransformProperties(0x2000);
// Contains both size-delta bits above (0x1000 and 0x2000), so whoever claims kPlaced claims the
// width and the height as well.
constexpr DrivenTransformProperties kPlaced = DrivenTransformProperties(0x3F06);

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
// The lower bound is tested first, which matters when hi is below lo. An empty grid calls this
// with lo 1 and hi 0: a v of 1 or more gives 0, and a v of 0 gives 1.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The small subtraction keeps a quotient that rounding pushed just above a whole number from
// gaining an extra row. 6 over 3 gives 1.999 and so 2, 7 over 3 gives 2.332 and so 3, and no
// children give 0.
int32_t CeilDiv(int32_t n, int32_t d) { return Mathf::CeilToInt(float(n) / float(d) - 0.001f); }

// Columns (or rows) of cells that fit a span; unbounded for a cell and gap
// of no size.
int32_t CellsThatFit(float span, float padding, float cell, float gap)
{
    // A gap that is negative enough to cancel the cell size ends here too. Dividing by such a step
    // would give an infinite or negative count.
    if (!(cell + gap > 0.0f))
        return INT32_MAX;
    // A row of k cells has k - 1 gaps, so one gap is added to the span before dividing by cell
    // plus gap. With span 320, no padding, cells of 100 and gaps of 10, 330.001 / 110 gives 3, and
    // the 0.001 keeps such an exact fit from rounding down to 2. A span too small for one cell
    // still gets 1.
    return std::max(1, Mathf::FloorToInt((span - padding + gap + 0.001f) / (cell + gap)));
}
} // namespace

// ---- Grid

void GridLayoutGroup::Construct()
{
    LayoutGroup::Construct();
    m_CellSize = {100.0f, 100.0f};
    // The count matters under a fixed column or row constraint; Flexible does not read it.
    m_ConstraintCount = 2;
}

void GridLayoutGroup::set_startCorner(Corner v)
{
    // SetDirty runs only when SetStruct answers true, so a write it counts as no change asks for
    // no new layout. The other setters of the grid and of the fitters follow the same pattern.
    if (SetPropertyUtility::SetStruct(m_StartCorner, v))
        SetDirty();
}
void GridLayoutGroup::set_startAxis(Axis v)
{
    if (SetPropertyUtility::SetStruct(m_StartAxis, v))
        SetDirty();
}
void GridLayoutGroup::set_cellSize(Vector2 v)
{
    if (SetPropertyUtility::SetStruct(m_CellSize, v))
        SetDirty();
}
void GridLayoutGroup::set_spacing(Vector2 v)
{
    if (SetPropertyUtility::SetStruct(m_Spacing, v))
        SetDirty();
}
void GridLayoutGroup::set_constraint(Constraint v)
{
    if (SetPropertyUtility::SetStruct(m_Constraint, v))
        SetDirty();
}
void GridLayoutGroup::set_constraintCount(int32_t v)
{
    // The value is raised to 1 before it is compared, so writing 0 over a stored 1 compares 1 with
    // 1.
    if (SetPropertyUtility::SetStruct(m_ConstraintCount, std::max(1, v)))
        SetDirty();
}

// set_constraint stores what it is given and the field is serialized, so a number outside the enum
// can reach it. Such a value is treated as Flexible.
GridLayoutGroup::Constraint GridLayoutGroup::UsableConstraint()
{
    return m_Constraint >= Flexible && m_Constraint <= FixedRowCount ? m_Constraint : Flexible;
}
// The setter already keeps the count at 1 or more, but a loaded value skips the setter. CeilDiv
// divides by this result, so it must not be 0.
int32_t GridLayoutGroup::UsableCount() { return std::max(1, m_ConstraintCount); }
// One component that is not finite replaces the whole vector, with the same 100 by 100 that
// Construct sets.
Vector2 GridLayoutGroup::UsableCell() { return Finite(m_CellSize) ? m_CellSize : Vector2{100.0f, 100.0f}; }
Vector2 GridLayoutGroup::UsableGap() { return Finite(m_Spacing) ? m_Spacing : Vector2{0.0f, 0.0f}; }

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    // Read after the base call, so that the count is the one that call leaves in m_RectChildren.
    const int32_t n = m_RectChildren->_size;
    int32_t minColumns, preferredColumns;
    switch (UsableConstraint())
    {
    case FixedColumnCount: minColumns = preferredColumns = UsableCount(); break;
    // The columns follow from the fixed rows: 7 children in 3 rows need 3 columns. Minimum and
    // preferred are the same, as they are for a fixed column count.
    case FixedRowCount: minColumns = preferredColumns = CeilDiv(n, UsableCount()); break;
    default:
        minColumns = 1;
        // Flexible can shrink to one column but prefers a nearly square grid: 10 children have a
        // root of about 3.16 and so prefer 4 columns.
        preferredColumns = Mathf::CeilToInt(std::sqrt(float(n)));
        break;
    }
    const float padding = float(PaddingSum(0));
    const Vector2 cell = UsableCell(), gap = UsableGap();
    // Each column is counted with a gap and one gap is then taken off, as the last column has none
    // after it. Padding 20 and 3 columns of 100 with gaps of 10 give 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(padding + (cell.x + gap.x) * float(minColumns) - gap.x, padding + (cell.x + gap.x) * float(preferredColumns) - gap.x,
        -1.0f, 0);
}

// Gives the height needed for the rows. Under Flexible the rows depend on the rect's present
// width, so the width must be settled before this runs, or the height answers for the old width.
void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t n = m_RectChildren->_size;
    const Vector2 cell = UsableCell(), gap = UsableGap();
    int32_t minRows;
    switch (UsableConstraint())
    {
    case FixedColumnCount: minRows = CeilDiv(n, UsableCount()); break;
    case FixedRowCount: minRows = UsableCount(); break;
    default:
    {
        // The same guard on cell + gap as the placement.
        const float width = get_rectTransform()->get_rect().m_Width;
        const int32_t columns = CellsThatFit(width, float(PaddingSum(0)), cell.x, gap.x);
        // With a width of 320, no padding, cells of 100 and gaps of 10, 3 columns fit and 7
        // children need 3 rows. If CellsThatFit answered unbounded, the quotient is tiny and one
        // or more children take a single row.
        minRows = Mathf::CeilToInt(float(n) / float(columns));
        break;
    }
    }
    // The same gap arithmetic as for the width. The one result serves as both minimum and
    // preferred height, because the number of rows is already decided.
    const float space = float(PaddingSum(1)) + (cell.y + gap.y) * float(minRows) - gap.y;
    SetLayoutInputForAxis(space, space, -1.0f, 1);
}

// Axis 0 prepares the children and returns without placing them. Any other axis places them
// horizontally and vertically together, since under Flexible the column and row counts need the
// final width and height. The axis 0 pass therefore has to come first.
void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    ScriptListOf<RectTransform*>* children = ScriptNullCheck(m_RectChildren);
    const Vector2 cell = UsableCell(), gap = UsableGap();
    const int32_t n = children->_size;
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            RectTransform* child = children->Items()->Data()[i];
            // A null or destroyed child is passed over before it is tracked or written to.
            if (!Object::op_Implicit(child))
                continue;
            m_Tracker.Add(this, child, kPlaced);
            // Both anchors sit on one point, the parent's top left corner. With no span between
            // the anchors the size delta is the size itself, so the cell size can be written
            // straight into it.
            child->set_anchorMin({0.0f, 1.0f});
            child->set_anchorMax({0.0f, 1.0f});
            child->set_sizeDelta(cell);
        }
        return;
    }
    const Rect r = get_rectTransform()->get_rect();
    int32_t cellCountX, cellCountY;
    switch (UsableConstraint())
    {
    case FixedColumnCount:
        cellCountX = UsableCount();
        // 7 children in 3 fixed columns take 3 rows. The rect's size plays no part in the counts
        // under a fixed constraint.
        cellCountY = CeilDiv(n, cellCountX);
        break;
    case FixedRowCount:
        cellCountY = UsableCount();
        cellCountX = CeilDiv(n, cellCountY);
        break;
    default:
        // Here both counts are what the rect has room for, not what the children need, and either
        // can be INT32_MAX. The clamps below bring them down to the cells in use.
        cellCountX = CellsThatFit(r.m_Width, float(PaddingSum(0)), cell.x, gap.x);
        cellCountY = CellsThatFit(r.m_Height, float(PaddingSum(1)), cell.y, gap.y);
        break;
    }
    // A corner outside the enum becomes 0. The split below relies on Corner being numbered 0 to 3
    // as upper left, upper right, lower left, lower right: LowerLeft, 2, gives cornerX 0 and
    // cornerY 1.
    const int32_t corner = m_StartCorner >= UpperLeft && m_StartCorner <= LowerRight ? int32_t(m_StartCorner) : 0;
    const int32_t cornerX = corner % 2, cornerY = corner / 2;
    // Any axis value other than Vertical fills along rows.
    const bool vertical = m_StartAxis == Vertical;
    int32_t cellsPerMainAxis, actualX, actualY;
    if (!vertical)
    {
        // A fixed row count with no children gives 0 columns. The minimum of 1 keeps the divisions
        // by cellsPerMainAxis valid.
        cellsPerMainAxis = std::max(1, cellCountX);
        // actualX and actualY measure the block that is in use, so that it is aligned by its real
        // size and not by the room available. With 5 children, room for 3 columns and 10 rows, the
        // block is 3 by 2; with 2 children it is 2 by 1.
        actualX = Clamp(cellCountX, 1, n);
        actualY = Clamp(cellCountY, 1, Mathf::CeilToInt(float(n) / float(cellsPerMainAxis)));
    }
    else
    {
        // The mirror case, filling down the columns: 5 children with room for 3 rows and 10
        // columns use 3 rows and 2 columns.
        cellsPerMainAxis = std::max(1, cellCountY);
        actualY = Clamp(cellCountY, 1, n);
        actualX = Clamp(cellCountX, 1, Mathf::CeilToInt(float(n) / float(cellsPerMainAxis)));
    }
    // The block's size without padding: 3 columns of 100 with gaps of 10 need 320. GetStartOffset
    // takes this size to find where the block begins on each axis.
    const Vector2 required{float(actualX) * cell.x + float(actualX - 1) * gap.x, float(actualY) * cell.y + float(actualY - 1) * gap.y};
    const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int32_t i = 0; i < n; ++i)
    {
        // The remainder runs along the main axis and the quotient across it. With 3 cells per main
        // axis, child 5 is at column 2, row 1 when filling rows, and at column 1, row 2 when
        // filling columns.
        int32_t posX = vertical ? i / cellsPerMainAxis : i % cellsPerMainAxis;
        int32_t posY = vertical ? i % cellsPerMainAxis : i / cellsPerMainAxis;
        // Mirrors the position inside the block in use: of 3 columns, column 0 becomes 2. A
        // part-filled last row thus starts from the right as well. Children past the rows or
        // columns that fit are still placed, beyond the edge of the block.
        if (cornerX == 1)
            posX = actualX - 1 - posX;
        if (cornerY == 1)
            posY = actualY - 1 - posY;
        RectTransform* child = children->Items()->Data()[i];
        // Positions advance by cell plus gap, so with 100 and 10 column 2 lies 220 after the
        // start. The size is passed along with the position on both axes.
        SetChildAlongAxis(child, 0, start.x + (cell.x + gap.x) * float(posX), cell.x);
        SetChildAlongAxis(child, 1, start.y + (cell.y + gap.y) * float(posY), cell.y);
    }
}

// ---- ContentSizeFitter

RectTransform* ContentSizeFitter::get_rectTransform()
{
    // Looked up again when the cached transform is null or its engine object is gone; otherwise
    // the cached one is returned.
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void ContentSizeFitter::set_horizontalFit(FitMode v)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, v))
        SetDirty();
}
void ContentSizeFitter::set_verticalFit(FitMode v)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, v))
        SetDirty();
}

void ContentSizeFitter::SetLayoutHorizontal()
{
    // Claims from the previous layout are dropped before new ones are made. Without this, an axis
    // since switched to Unconstrained would stay tracked as driven.
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    // An unconstrained axis is neither claimed nor resized, so its size stays free for others to
    // set.
    if (fit == Unconstrained)
        return;
    RectTransform* rect = get_rectTransform();
    m_Tracker.Add(this, rect, axis == 0 ? kSizeDeltaX : kSizeDeltaY);
    // Any mode other than Unconstrained and MinSize, a loaded number outside the enum included, is
    // fitted to the preferred size.
    const float size = fit == MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    // This reaches the size by changing the size delta and leaves the anchors alone, which is why
    // the size delta of this one axis is all that was claimed.
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransformAxis::Horizontal : RectTransformAxis::Vertical, size);
}

void ContentSizeFitter::OnDisable()
{
    // Gives up the driven properties, then marks the layout directly. SetDirty is not used because
    // its IsActive test could refuse the request while the component is being disabled.
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::SetDirty()
{
    if (Virtual<&UIBehaviour::IsActive>(this))
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- AspectRatioFitter

void AspectRatioFitter::Construct()
{
    MonoBehaviour::Construct();
    // A ratio left at 0 would be refused by UsableAspectRatio, so a new component starts with a
    // square.
    m_AspectRatio = 1.0f;
}

RectTransform* AspectRatioFitter::get_rectTransform()
{
    if (!Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::set_aspectMode(AspectMode v)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, v))
        SetDirty();
}

namespace
{
// A ratio of 0 or one that is not finite gives sizes that are infinite or
// not a number, answered again by every resize they cause.
bool UsableAspectRatio(float ratio)
{
    // Negative ratios pass. Zero, infinities and NaN are refused, and each refusal reports an
    // error.
    if (std::isfinite(ratio) && ratio != 0.0f)
        return true;
    ErrorString("AspectRatioFitter: the aspect ratio must be a finite number other than 0.");
    return false;
}
} // namespace

void AspectRatioFitter::set_aspectRatio(float v)
{
    // A refused ratio leaves the stored one, and the rect, as they were.
    if (!UsableAspectRatio(v))
        return;
    if (SetPropertyUtility::SetStruct(m_AspectRatio, v))
        SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// Resizes the rect at once instead of queueing a layout rebuild, so a changed mode or ratio shows
// as soon as its setter returns if the component is active.
void AspectRatioFitter::SetDirty() { UpdateRect(); }

Vector2 AspectRatioFitter::GetParentSize()
{
    // A parent that is absent or is not a RectTransform counts as having size zero.
    RectTransform* parent = static_cast<RectTransform*>(AsClassOrNull(get_rectTransform()->get_parent(), ScriptClassSlot<RectTransform>::klass));
    if (!Object::op_Implicit(parent))
        return {0.0f, 0.0f};
    const Rect r = parent->get_rect();
    return {r.m_Width, r.m_Height};
}

float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    RectTransform* rect = get_rectTransform();
    const Vector2 parent = GetParentSize();
    const Vector2 anchorMin = rect->get_anchorMin(), anchorMax = rect->get_anchorMax();
    // A rect's size is its anchor span times the parent's size, plus the size delta; this solves
    // for the delta. For a size of 300 in a parent 800 wide, anchors from 0 to 1 give -500, while
    // anchors on one point give 300.
    return axis == 0 ? size - parent.x * (anchorMax.x - anchorMin.x) : size - parent.y * (anchorMax.y - anchorMin.y);
}

// Applies the mode to the rect: one axis is derived from the other, or both are derived from the
// parent. An inactive component changes nothing, its tracked claims included.
void AspectRatioFitter::UpdateRect()
{
    if (!Virtual<&UIBehaviour::IsActive>(this))
        return;
    // Cleared before the mode is looked at, so switching to None, or finding an unusable ratio,
    // leaves nothing claimed.
    m_Tracker.Clear();
    const float ratio = m_AspectRatio;
    // A loaded ratio has not been through the setter, so it is tested again here. None skips the
    // test, as it does not use the ratio and should not report an error.
    if (m_AspectMode != None && !UsableAspectRatio(ratio))
        return;
    RectTransform* rect = get_rectTransform();
    switch (m_AspectMode)
    {
    case HeightControlsWidth:
        m_Tracker.Add(this, rect, kSizeDeltaX);
        // The ratio is width over height: a height of 200 and a ratio of 1.5 give a width of 300.
        // Only the width is claimed and written.
        rect->SetSizeWithCurrentAnchors(RectTransformAxis::Horizontal, rect->get_rect().m_Height * ratio);
        break;
    case WidthControlsHeight:
        m_Tracker.Add(this, rect, kSizeDeltaY);
        // The inverse: a width of 300 and a ratio of 1.5 give a height of 200.
        rect->SetSizeWithCurrentAnchors(RectTransformAxis::Vertical, rect->get_rect().m_Width / ratio);
        break;
    case FitInParent:
    case EnvelopeParent:
    {
        m_Tracker.Add(this, rect, kPlaced);
        // The anchors are stretched over the parent before any size is worked out, because
        // GetSizeDeltaToProduceSize reads them back. With this span, a size delta of 0 on an axis
        // means exactly the parent's size.
        rect->set_anchorMin({0.0f, 0.0f});
        rect->set_anchorMax({1.0f, 1.0f});
        rect->set_anchoredPosition({0.0f, 0.0f});
        Vector2 sizeDelta{0.0f, 0.0f};
        const Vector2 p = GetParentSize();
        // Tells whether the width stays at the parent's and the height is derived, or the reverse.
        // For a parent of 800 by 400 and ratio 1, 400 < 800 holds: FitInParent takes the else
        // branch and gets width 400 (delta -400), so 400 by 400 fits inside. EnvelopeParent gets
        // height 800 (delta 400), so 800 by 800 covers the parent.
        if ((p.y * ratio < p.x) != (m_AspectMode == FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(p.x / ratio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(p.y * ratio, 0);
        // Both axes are written together, so the axis that was not derived goes back to 0 and
        // loses any delta from an earlier mode.
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default: break; // none, and loaded modes out of range
    }
}

void RegisterGridAndFitterClasses(ScriptImage* image)
{
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    constexpr uint32_t kHook = kScriptMethodFamily | kScriptMethodVirtual;
    // For the cached transform and the tracker, which are rebuilt at run time and so are kept out
    // of the saved data.
    constexpr uint32_t kRun = kScriptFieldPrivate | kScriptFieldNotSerialized;
    const char* ns = "TevloEngine.UI";
    ScriptRegisterEnum<GridLayoutGroup::Corner>(image, ns, "GridLayoutGroup/Corner",
        {{"UpperLeft", GridLayoutGroup::UpperLeft}, {"UpperRight", GridLayoutGroup::UpperRight}, {"LowerLeft", GridLayoutGroup::LowerLeft},
            {"LowerRight", GridLayoutGroup::LowerRight}});
    ScriptRegisterEnum<GridLayoutGroup::Axis>(image, ns, "GridLayoutGroup/Axis",
        {{"Horizontal", GridLayoutGroup::Horizontal}, {"Vertical", GridLayoutGroup::Vertical}});
    ScriptRegisterEnum<GridLayoutGroup::Constraint>(image, ns, "GridLayoutGroup/Constraint",
        {{"Flexible", GridLayoutGroup::Flexible}, {"FixedColumnCount", GridLayoutGroup::FixedColumnCount},
            {"FixedRowCount", GridLayoutGroup::FixedRowCount}});
    // Lists no interfaces and no enable or disable hooks of its own; the parent class given here
    // is LayoutGroup, where the fitters below derive from UIBehaviour and list theirs.
    ScriptClassBuilder<GridLayoutGroup>(image, ns, "GridLayoutGroup", ScriptClassSlot<LayoutGroup>::klass)
        .Record(AddComponentMenuRecord("Layout/Grid Layout Group", 152))
        .Field("m_StartCorner", &GridLayoutGroup::m_StartCorner, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_StartAxis", &GridLayoutGroup::m_StartAxis, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CellSize", &GridLayoutGroup::m_CellSize, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Spacing", &GridLayoutGroup::m_Spacing, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Constraint", &GridLayoutGroup::m_Constraint, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Method<&GridLayoutGroup::Construct>(".ctor", kScriptMethodFamily)
        .Method<&GridLayoutGroup::get_startCorner>("get_startCorner")
        .Method<&GridLayoutGroup::set_startCorner>("set_startCorner")
        .Method<&GridLayoutGroup::get_startAxis>("get_startAxis")
        .Method<&GridLayoutGroup::set_startAxis>("set_startAxis")
        .Method<&GridLayoutGroup::get_cellSize>("get_cellSize")
        .Method<&GridLayoutGroup::set_cellSize>("set_cellSize")
        .Method<&GridLayoutGroup::get_spacing>("get_spacing")
        .Method<&GridLayoutGroup::set_spacing>("set_spacing")
        .Method<&GridLayoutGroup::get_constraint>("get_constraint")
        .Method<&GridLayoutGroup::set_constraint>("set_constraint")
        .Method<&GridLayoutGroup::get_constraintCount>("get_constraintCount")
        .Method<&GridLayoutGroup::set_constraintCount>("set_constraintCount")
        .Method<&GridLayoutGroup::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", kVirtual)
        .Method<&GridLayoutGroup::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", kVirtual)
        .Method<&GridLayoutGroup::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&GridLayoutGroup::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&GridLayoutGroup::SetCellsAlongAxis>("SetCellsAlongAxis", kScriptMethodPrivate);
    ScriptRegisterEnum<ContentSizeFitter::FitMode>(image, ns, "ContentSizeFitter/FitMode",
        {{"Unconstrained", ContentSizeFitter::Unconstrained}, {"MinSize", ContentSizeFitter::MinSize},
            {"PreferredSize", ContentSizeFitter::PreferredSize}});
    // The layout methods and hooks carry virtual flags, so a script subclass can override them.
    // SetDirty and the private helpers do not.
    ScriptClassBuilder<ContentSizeFitter>(image, ns, "ContentSizeFitter", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<ILayoutController>::klass)
        .Interface(ScriptClassSlot<ILayoutSelfController>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("Layout/Content Size Fitter", 141))
        .Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit, kScriptFieldFamily)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Rect", &ContentSizeFitter::m_Rect, kRun)
        .Field("m_Tracker", &ContentSizeFitter::m_Tracker, kRun)
        .Method<&ContentSizeFitter::get_rectTransform>("get_rectTransform", kScriptMethodPrivate)
        .Method<&ContentSizeFitter::get_horizontalFit>("get_horizontalFit")
        .Method<&ContentSizeFitter::set_horizontalFit>("set_horizontalFit")
        .Method<&ContentSizeFitter::get_verticalFit>("get_verticalFit")
        .Method<&ContentSizeFitter::set_verticalFit>("set_verticalFit")
        .Method<&ContentSizeFitter::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&ContentSizeFitter::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&ContentSizeFitter::OnEnable>("OnEnable", kHook)
        .Method<&ContentSizeFitter::OnDisable>("OnDisable", kHook)
        .Method<&ContentSizeFitter::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&ContentSizeFitter::HandleSelfFittingAlongAxis>("HandleSelfFittingAlongAxis", kScriptMethodPrivate)
        .Method<&ContentSizeFitter::SetDirty>("SetDirty", kScriptMethodFamily);
    ScriptRegisterEnum<AspectRatioFitter::AspectMode>(image, ns, "AspectRatioFitter/AspectMode",
        {{"None", AspectRatioFitter::None}, {"WidthControlsHeight", AspectRatioFitter::WidthControlsHeight},
            {"HeightControlsWidth", AspectRatioFitter::HeightControlsWidth}, {"FitInParent", AspectRatioFitter::FitInParent},
            {"EnvelopeParent", AspectRatioFitter::EnvelopeParent}});
    // The mode and ratio fields are private here, where ContentSizeFitter's fit fields are open to
    // subclasses. A script subclass therefore goes through the properties, and so through the
    // ratio check.
    ScriptClassBuilder<AspectRatioFitter>(image, ns, "AspectRatioFitter", ScriptClassSlot<EventSystems::UIBehaviour>::klass)
        .Interface(ScriptClassSlot<ILayoutController>::klass)
        .Interface(ScriptClassSlot<ILayoutSelfController>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<RectTransform>))
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord("Layout/Aspect Ratio Fitter", 142))
        .Field("m_AspectMode", &AspectRatioFitter::m_AspectMode, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Rect", &AspectRatioFitter::m_Rect, kRun)
        .Field("m_Tracker", &AspectRatioFitter::m_Tracker, kRun)
        .Method<&AspectRatioFitter::Construct>(".ctor", kScriptMethodFamily)
        .Method<&AspectRatioFitter::get_rectTransform>("get_rectTransform", kScriptMethodPrivate)
        .Method<&AspectRatioFitter::get_aspectMode>("get_aspectMode")
        .Method<&AspectRatioFitter::set_aspectMode>("set_aspectMode")
        .Method<&AspectRatioFitter::get_aspectRatio>("get_aspectRatio")
        .Method<&AspectRatioFitter::set_aspectRatio>("set_aspectRatio")
        .Method<&AspectRatioFitter::SetLayoutHorizontal>("SetLayoutHorizontal", kVirtual)
        .Method<&AspectRatioFitter::SetLayoutVertical>("SetLayoutVertical", kVirtual)
        .Method<&AspectRatioFitter::OnEnable>("OnEnable", kHook)
        .Method<&AspectRatioFitter::OnDisable>("OnDisable", kHook)
        .Method<&AspectRatioFitter::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", kHook)
        .Method<&AspectRatioFitter::SetDirty>("SetDirty", kScriptMethodFamily)
        .Method<&AspectRatioFitter::UpdateRect>("UpdateRect", kScriptMethodPrivate)
        .Method<&AspectRatioFitter::GetSizeDeltaToProduceSize>("GetSizeDeltaToProduceSize", kScriptMethodPrivate)
        .Method<&AspectRatioFitter::GetParentSize>("GetParentSize", kScriptMethodPrivate);
}
} // namespace TevloEngine::UI
