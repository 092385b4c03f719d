# The Terrain group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  TerrainBindings.cpp
  TerrainScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  TerrainScriptClassTests.cpp
)
