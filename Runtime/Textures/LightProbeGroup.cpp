/*
 * Defines the constructor, which only hands label and mode to Behaviour.
 */
#include "Runtime/Textures/LightProbeGroup.h"

LightProbeGroup::LightProbeGroup(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
