#pragma once

class Component;
struct AnimationEvent;

// Calls the method an animation event names on every script component of
// the target's game object, in component order, with the one argument the
// method takes (float, int, string, enumeration, object or the event
// itself). False only when the game object is not active.
bool FireAnimationEventToScripts(AnimationEvent& event, Component& target);
// Makes animation clips fire their events through the above.
void InstallAnimationEventDispatch();
