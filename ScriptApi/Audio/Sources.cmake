# The Audio group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  AudioApi.cpp
  AudioBindings.cpp
)
set(SCRIPTAPI_GROUP_TESTS
)
