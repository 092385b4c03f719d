#pragma once
#include <cstdint>
#include "Libraries/UI/LayoutGroups.h"

struct ScriptImage;

// The grid of equal cells, and the two self-sizing controllers: the fitter
// that sizes its rect to what its elements report, and the one that keeps
// a width-to-height ratio.
namespace TevloEngine::UI
{
struct GridLayoutGroup : LayoutGroup
{
    enum Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner m_StartCorner;
    Axis m_StartAxis;
    Vector2 m_CellSize;
    Vector2 m_Spacing;
    Constraint m_Constraint;
    int32_t m_ConstraintCount;

    void Construct();
    Corner get_startCorner() { return m_StartCorner; }
    Axis get_startAxis() { return m_StartAxis; }
    Vector2 get_cellSize() { return m_CellSize; }
    Vector2 get_spacing() { return m_Spacing; }
    Constraint get_constraint() { return m_Constraint; }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    void set_startCorner(Corner v);
    void set_startAxis(Axis v);
    void set_cellSize(Vector2 v);
    void set_spacing(Vector2 v);
    void set_constraint(Constraint v);
    // At least 1.
    void set_constraintCount(int32_t v);
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    void SetLayoutHorizontal() { SetCellsAlongAxis(0); }
    void SetLayoutVertical() { SetCellsAlongAxis(1); }
    void SetCellsAlongAxis(int32_t axis);
    // The loaded fields as used: enumerations out of range take their
    // defaults, a count below 1 is 1, cell sizes and gaps that are not
    // numbers are the defaults.
    Constraint UsableConstraint();
    int32_t UsableCount();
    Vector2 UsableCell();
    Vector2 UsableGap();
};

struct ContentSizeFitter : EventSystems::UIBehaviour
{
    enum FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };
    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;

    RectTransform* get_rectTransform();
    FitMode get_horizontalFit() { return m_HorizontalFit; }
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_horizontalFit(FitMode v);
    void set_verticalFit(FitMode v);
    void SetLayoutHorizontal();
    void SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }
    void HandleSelfFittingAlongAxis(int32_t axis);
    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnRectTransformDimensionsChange() { SetDirty(); }
    void SetDirty();
};

struct AspectRatioFitter : EventSystems::UIBehaviour
{
    enum AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };
    AspectMode m_AspectMode;
    float m_AspectRatio;
    RectTransform* m_Rect;
    DrivenRectTransformTracker m_Tracker;

    void Construct();
    RectTransform* get_rectTransform();
    AspectMode get_aspectMode() { return m_AspectMode; }
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectMode(AspectMode v);
    // A ratio of 0 or less, or one that is not a number, is refused.
    void set_aspectRatio(float v);
    void SetLayoutHorizontal() {}
    void SetLayoutVertical() {}
    void OnEnable() { SetDirty(); }
    void OnDisable();
    void OnRectTransformDimensionsChange() { UpdateRect(); }
    void SetDirty();
    void UpdateRect();
    Vector2 GetParentSize();
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
};

void RegisterGridAndFitterClasses(ScriptImage* image);
} // namespace TevloEngine::UI
