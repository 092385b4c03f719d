#pragma once

class DataFolderBuilder;
class MonoManager;

// The UI showcase as scene 0 (UIShowcaseScripts.h gives its layout): the
// main camera, orthographic at one world unit per pixel over the camera's
// background; an overlay canvas holding a plain renderer per element, a
// canvas group at half alpha, a nested canvas that overrides sorting and a
// mask with a clipped child; a world-space canvas at the origin; a camera-
// space canvas on the camera's plane, partly behind an opaque mesh quad; the
// script that feeds the renderers on the overlay canvas, its assembly added
// to `manager`; and the UI library's canvas, scaled with the screen, with
// its components and its widgets (a counting button, a slider, a toggle
// group, a scroll view with its scrollbar and a button animated by its
// transition), a graphic raycaster on it and an event system with the touch
// input module. Nothing without the UI or camera classes.
void AddUIShowcaseScene(DataFolderBuilder& builder, MonoManager& manager);
