#pragma once

class Component;

// What AddComponent runs once for a new component of a class after it has
// been attached and awoken (never for components loaded from data): the
// companions a component brings along. One function per class ID; null
// removes it.
using ComponentSetupFunction = void (*)(Component& component);
void SetComponentSetupFunction(int classID, ComponentSetupFunction function);
ComponentSetupFunction GetComponentSetupFunction(int classID);
