# The Items group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  ItemsScripts.cpp
  item.cpp
  Vx2UserType_item.cpp
  inventory.cpp
  toolTipBehavior.cpp
  shopBehavior.cpp
  gambleBehavior.cpp
  sliderBehavior.cpp
  eventPickerBehavior.cpp
)
set(GAME_GROUP_TESTS
  ItemCatalogueTests.cpp
  InventoryTests.cpp
  ItemScreensTests.cpp
  ItemsTestRoom.cpp
  ItemsDataTests.cpp
  SliderDragTests.cpp
)
