# The Player group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  ApplicationApi.cpp
  ApplicationBindings.cpp
  DisplayScriptClasses.cpp
  InputBindings.cpp
  InputTimePrefsApi.cpp
  LevelBindings.cpp
  SendMouseEvents.cpp
  TimeBindings.cpp
  UserAuthorizationDialog.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  ApplicationApiTests.cpp
  InputTimePrefsApiTests.cpp
  PlayerBindingTests.cpp
  SendMouseEventsTests.cpp
)
