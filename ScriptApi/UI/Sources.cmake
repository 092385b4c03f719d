# The UI group of the script API: sources relative to this folder, tests
# relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  UIBindings.cpp
  UIEventQueries.cpp
  UILayoutQueries.cpp
  UIScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  UIBindingTests.cpp
)
