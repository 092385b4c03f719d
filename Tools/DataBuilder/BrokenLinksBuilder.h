#pragma once
#include <string>

class DataFolderBuilder;

// Scene 0 with one kind of broken link between its objects, as a damaged
// file can hold it (the player's load must repair it and run):
//   "unlisted-component"   a renderer and an audio listener name a game
//                          object that does not list them;
//   "foreign-component"    a game object lists another one's renderer;
//   "listed-non-component" a game object lists a mesh and a game object as
//                          components;
//   "missing-transform"    a game object with a renderer and an audio
//                          listener but no transform;
//   "parent-cycle"         two transforms are each other's parent;
//   "foreign-child"        a transform lists a child whose parent is
//                          another, and one that is no transform;
//   "wrong-class-reference" a mesh filter names a transform as its mesh, a
//                          renderer a game object as its material.
bool IsBrokenLinksKind(const std::string& kind);
// False for a name not in the list.
bool AddBrokenLinksScene(DataFolderBuilder& builder, const std::string& fileName, const std::string& kind);
