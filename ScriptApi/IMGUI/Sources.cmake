# The IMGUI group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  IMGUIBindings.cpp
  IMGUILayoutScriptClasses.cpp
  IMGUIScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  GUILayoutGroupTests.cpp
  IMGUIScriptClassTests.cpp
)
