# The Text group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  TextBindings.cpp
  TextScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  TextAssetTests.cpp
  TextBindingTests.cpp
)
