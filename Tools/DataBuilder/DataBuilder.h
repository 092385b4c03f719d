#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/BaseObject.h"

class Camera;
class DataFolderBuilder;
class Transform;

// Adds an active game object with a Transform to a scene file: reset, named,
// and, when `parent` is given, appended as its last child. The objects are
// linked the way a loaded scene holds them, without awaking anything.
// Returns the new transform.
Transform* AddSceneGameObject(DataFolderBuilder& builder, const std::string& fileName, const char* name, Transform* parent);

// The live object of class T (or a class derived from it) named `name`, or
// null: how a builder finds what an earlier one wrote.
template<class T>
T* FindObjectNamed(const char* name)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(T::kClassID, &ids, false);
    for (int id : ids)
        if (auto* object = dynamic_cast<T*>(Object::FindObjectByInstanceID(id)))
            if (std::string(object->GetName()) == name)
                return object;
    return nullptr;
}

// A scene's main camera: "Main Camera", tagged for Camera.main, ten units
// behind the origin and one up, looking along +Z, with the default
// settings. Null (and nothing written) without the camera class in the build.
Camera* AddMainCamera(DataFolderBuilder& builder, const std::string& fileName);

// Every global manager "mainData" does not hold yet, with its defaults (a
// manager whose class is a stand-in is left out).
void AddRemainingDataGlobalManagers(DataFolderBuilder& builder);

// Choices a build of the default data can make differently.
struct DefaultDataOptions
{
    // The player settings' cap on the rendering API (-1: any; 2: ES 2.0).
    int32_t targetIOSGraphics = -1;
    // Adds the script-API tour (its driver script on "Main" and the
    // resources folder it loads).
    bool apiTour = false;
    // Adds the logging tour (its script on "Main").
    bool logTour = false;
    // Adds the event tour (a stored event and its listeners on "Main").
    bool eventTour = false;
    // Adds the physics tour (a 2D and a 3D body pushed by a script).
    bool physicsTour = false;
    // Adds the terrain tour (a terrain with trees and a collider, a wind
    // zone, two balls and a script that reports heights, hits and trees).
    bool terrainTour = false;
    // Adds the navigation tour (a baked floor with a wall and a gap, two
    // agents, an off-mesh link, obstacles and a script that sends the
    // agents and reports where they went).
    bool navigationTour = false;
    // The network tour (NetworkTourBuilder.h).
    bool networkTour = false;
    // Adds the navigation tour's variant over the terrain tour's hill (the
    // terrain, a floor baked under it and two agents walking over it).
    bool navigationTerrainTour = false;
    // The terrain showcase (TerrainTourBuilder.h) under its main camera,
    // which saves its fourth frame.
    bool terrainShowcase = false;
    // Writes the terrain's tree field (Tools/DataBuilder/TerrainTourBuilder.h)
    // as scene 0 with the screenshot script on its main camera.
    bool terrainTreeShowcase = false;
    // Adds the level tour (a second scene, and a script that keeps its
    // object across the load of it).
    bool levelTour = false;
    // Adds the scene switch (two more scenes with a main camera each, and a
    // script that goes from scene to scene and reports what it sees): 1 by
    // scene name, 2 by build index.
    int sceneSwitch = 0;
    // Adds sprite renderers of the default sprites to scene 0.
    bool spriteScene = false;
    // Adds the social tour (a script that reports and reads back a score
    // and an achievement).
    bool socialTour = false;
    // Adds the save tour (an auto-saved position, moved by a script).
    bool saveTour = false;
    // Adds the web tour (a script whose requests go to the server at this
    // base address) when not empty.
    std::string webTourUrl;
    // Adds the animator tour (a clip that drives a script's fields).
    bool animatorTour = false;
    // Adds the click tour (a box in front of the main camera whose script
    // prints the mouse messages it receives).
    bool clickTour = false;
    // Adds the sample scripts' tour (SamplesTourBuilder.h): a character
    // driven by the third-person controller and camera.
    bool samplesTour = false;
    // Scene 0 is the sample scripts' cameras scene (AddSamplesCamerasScene)
    // in place of the default camera, with the showcase's screenshot script.
    bool samplesCameras = false;
    // Scene 0 shows the render showcase (RenderSceneBuilder.h) through its
    // main camera, drawing the sprite with "Sprites-Default", and the
    // camera's script saves the fourth frame as "showcase.png".
    bool renderShowcase = false;
    // Scene 0 shows the text showcase (GlyphwellFontBuilder.h) in place of
    // the default line of text, under an orthographic main camera.
    bool textShowcase = false;
    // Scene 0 shows the UI showcase (UISceneBuilder.h) through its main
    // camera, without the default line of text; the camera's script saves
    // the fourth frame as "showcase.png".
    bool uiShowcase = false;
    // Scene 0 also holds the text library's example scripts, the camera rig
    // and the overlays on its main camera.
    bool textExamples = false;
    // Scene 0 also holds objects linked wrongly in one way (a kind of
    // BrokenLinksBuilder.h), for the load's repairs.
    std::string brokenLinks;
    // The file the broken objects go in: "mainData", "sharedassets0.assets"
    // or "resourcefolder.assets" (each game object a resource "broken/<name>").
    std::string brokenLinksFile = "mainData";
};

// Puts the objects of the project's default data into the builder; each
// subsystem adds what it needs here.
void AddDefaultDataObjects(DataFolderBuilder& builder, const DefaultDataOptions& options = DefaultDataOptions());
// Writes the files of the project's default Data folder ("mainData",
// "sharedassets0.assets", ...) into `folder`, creating it when missing.
bool BuildDefaultDataFolder(const std::string& folder, const DefaultDataOptions& options = DefaultDataOptions());
