#pragma once
#include <vector>

class LoadedObjectAwakeQueue;
class Object;

// Makes a freshly loaded set of objects whole before any of them wakes, so
// that the awake queue, the renderers, the audio filters and the destruction
// walk at shutdown never meet a half-linked object:
// - a game object lists only live components that name it, each once; a
//   listed component without a game object is given this one;
// - a component whose game object is missing or does not list it is
//   destroyed (a script component without any game object is a script
//   asset and stays);
// - a game object without a transform gets one, and the transform comes
//   first in its list;
// - a transform's parent and children agree and hold no cycle: what breaks
//   that is cut where it breaks.
// Each repair logs an error naming the object. The queued objects must
// already be in the instance-ID map; the ones destroyed here leave the queue
// and the transforms added here join it.
void RepairLoadedObjectLinks(LoadedObjectAwakeQueue& queue);

// The instance IDs the repair must find in memory to judge `object`'s links
// rather than cut them: a game object's listed components, a component's
// game object, a transform's parent and children. Appended to `out`; zero
// IDs are left out. An object read on its own is read with these (and
// theirs) before the set is repaired and woken.
void AppendLinkedInstanceIDs(Object& object, std::vector<int>& out);
