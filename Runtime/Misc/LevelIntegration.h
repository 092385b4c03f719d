#pragma once
#include <string>
#include <vector>

class LoadedObjectAwakeQueue;

// Destroys the previous level: its root game objects with their hierarchies,
// the game objects left over below kept parents, and the level managers; then
// runs global callback list 2 and prints the time taken.
void UnloadLevelObjects();
// A single level load after the previous level was unloaded.
void IntegrateLoadedLevel(const std::string& path, LoadedObjectAwakeQueue& queue);
// An additive load: the current level and its managers stay.
void IntegrateAdditiveLevel(const std::string& path, LoadedObjectAwakeQueue& queue);
// The first level, read from "mainData".
void LoadGlobalManagersFromMainData(LoadedObjectAwakeQueue& queue);
// Releases the file's stream unless the file stays loaded, then awakes the queue.
void FinishLoadedFile(const std::string& path, LoadedObjectAwakeQueue& queue);
// Unloads unused assets and resets the per-level caches after a load.
void PostLevelLoadCleanup();
// Every game object that is neither persistent nor DontSave.
void CollectUnloadableGameObjectIDs(std::vector<int>& output);
void MergeLoadedLightmapSettings(LoadedObjectAwakeQueue& queue);
void OffsetLoadedLightmapIndices(LoadedObjectAwakeQueue& queue, int offset);
