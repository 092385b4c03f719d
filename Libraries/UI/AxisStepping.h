#pragma once
// Sliders and scrollbars share how a navigation move works on them: a move
// along the control's axis, with nothing to select that way, steps its value
// (the other way round when the control is reversed), and every other move
// goes to the selectable's own navigation. Under automatic navigation nothing
// is selectable along the control's axis, so moves along it always step.
#include "Libraries/UI/Selectable.h"
#include "Libraries/UI/UIScriptSupport.h"

namespace TevloEngine::UI
{
template <class Control>
void StepAlongAxis(Control& control, EventSystems::AxisEventData* eventData, float step)
{
    const bool horizontal = control.get_axis() == Control::Horizontal;
    const float v = control.get_value();
    const float s = control.get_reverseValue() ? -step : step;
    // The selectable that way is asked for only along the axis.
    auto stepOr = [&](bool along, auto nothingThatWay, float value) {
        if (along && nothingThatWay())
            control.Set(value, true);
        else
            control.Selectable::OnMove(eventData);
    };
    switch (ScriptNullCheck(eventData)->get_moveDir())
    {
    case EventSystems::MoveLeft:
        stepOr(horizontal, [&] { return Support::Virtual<&Selectable::FindSelectableOnLeft>(&control) == nullptr; }, v - s);
        break;
    case EventSystems::MoveRight:
        stepOr(horizontal, [&] { return Support::Virtual<&Selectable::FindSelectableOnRight>(&control) == nullptr; }, v + s);
        break;
    case EventSystems::MoveUp:
        stepOr(!horizontal, [&] { return Support::Virtual<&Selectable::FindSelectableOnUp>(&control) == nullptr; }, v + s);
        break;
    case EventSystems::MoveDown:
        stepOr(!horizontal, [&] { return Support::Virtual<&Selectable::FindSelectableOnDown>(&control) == nullptr; }, v - s);
        break;
    default:
        break;
    }
}

// A move event on the control: a step along its axis while it is active
// and interactable, otherwise the selectable's own navigation.
template <class Control>
void MoveOnAxis(Control& control, bool active, EventSystems::AxisEventData* eventData)
{
    if (!active || !control.CallIsInteractable())
    {
        control.Selectable::OnMove(eventData);
        return;
    }
    StepAlongAxis(control, eventData, control.get_stepSize());
}

// True when automatic navigation keeps moves along `axis` on the control.
template <class Control>
bool KeepsMovesOnAxis(Control& control, typename Control::Axis axis)
{
    return control.m_Navigation.get_mode() == Navigation::Automatic && control.get_axis() == axis;
}
} // namespace TevloEngine::UI
