#pragma once
#include <string>
#include "Libraries/Vaultkeep/Vx2.h"

class GameObject;

// The parts of a game object the auto-save component keeps, each under its
// own tag of one save file: the tag prefix followed by the part's suffix.
struct Vx2AutoParts
{
    bool position = false;
    bool rotation = false;
    bool scale = false;
    bool mesh = false;
    bool sphereCollider = false;
    bool boxCollider = false;
    bool capsuleCollider = false;
    bool meshCollider = false;
};

namespace Vx2Auto
{
// saveFile + "?tag=" + tagPrefix + suffix.
std::string PartIdentifier(const std::string& saveFile, const std::string& tagPrefix, const char* suffix);
// Saves the chosen parts in their fixed order: world position, world
// rotation, local scale, the mesh filter's mesh (when there is one), then
// each chosen collider the object has. The first failure ends the call.
Vx2Error Save(GameObject& go, const Vx2AutoParts& parts, const std::string& saveFile, const std::string& tagPrefix,
    const Vx2Settings& settings);
// Loads the chosen parts that are stored, in the same order: a stored mesh
// replaces (and destroys) the filter's mesh, adding a mesh filter when there
// is none; a stored collider loads into the object's collider of that
// class, added when there is none.
Vx2Error Load(GameObject& go, const Vx2AutoParts& parts, const std::string& saveFile, const std::string& tagPrefix,
    const Vx2Settings& settings);
} // namespace Vx2Auto
