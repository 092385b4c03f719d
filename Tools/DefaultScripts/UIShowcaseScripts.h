#pragma once
#include <cstdint>

struct ScriptImage;

// The UI showcase: a layout that both the data builder (which writes the
// objects) and the script that feeds their canvas renderers read, and the
// check that rebuilds the expected image from it.
//
// The screen is 1024 x 768. An overlay canvas at scale factor 1 covers it,
// with its renderers at its centre, so a canvas point (x, y) is the screen
// pixel (512 + x, 384 + y) counted from the lower left. The main camera is
// orthographic with one world unit per pixel, so the world-space canvas at
// the origin maps the same way.
struct UIShowcaseElement
{
    const char* name;
    // Canvas-space rectangle x0, y0, x1, y1.
    float rect[4];
    // The renderer's colour (its vertices are white).
    float color[4];
    // 0 plain, 1 a mask (drawn, and clipping its children), 2 clipped by
    // the mask above it, 3 textured with kTexel.
    int kind;
};

struct UIShowcaseLayout
{
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr float kOrthographicSize = 384.0f;
    // The camera's background, exact in 8 bits (51, 102, 153).
    static constexpr float kBackground[3] = {0.2f, 0.4f, 0.6f};
    static constexpr float kGroupAlpha = 0.5f;
    static constexpr int kNestedSortingOrder = 1;
    // The camera-space canvas's plane; with the camera's size it maps one
    // world unit to one pixel there too.
    static constexpr float kPlaneDistance = 100.0f;
    // The colour of every texel of the textured element's 2 x 2 texture,
    // which the script makes (exact in 8 bits: 64, 192, 128).
    static constexpr float kTexel[4] = {64.0f / 255.0f, 192.0f / 255.0f, 128.0f / 255.0f, 1.0f};
    // An opaque mesh quad between the camera and the camera-space canvas,
    // over part of "UI Teal" and below "UI Textured", which as an overlay
    // draws over it all the same: canvas-space rectangle, depth and colour.
    static constexpr float kCover[4] = {363, -334, 488, 266};
    static constexpr float kCoverZ = 50.0f;
    static constexpr float kCoverColor[3] = {0.8f, 0.8f, 0.8f};
    // In drawing order within each canvas. "UI Yellow" lies below the nested
    // canvas, which overrides sorting and so draws after the whole overlay;
    // "UI Faded" below the canvas group; "UI Purple" below the world-space
    // canvas; "UI Teal" below the camera-space canvas.
    static constexpr UIShowcaseElement kElements[] = {
        {"UI Red", {-412, -284, -312, -184}, {1, 0, 0, 1}, 0},
        {"UI Green", {-212, -284, -112, -184}, {0, 1, 0, 1}, 0},
        {"UI Blue", {-162, -234, -62, -134}, {0, 0, 1, 0.5f}, 0},
        {"UI Faded", {8, -284, 108, -184}, {1, 1, 1, 1}, 0},
        {"UI Mask", {188, -284, 288, -184}, {0, 1, 1, 1}, 1},
        {"UI Clipped", {138, -334, 338, -134}, {1, 0.5f, 0, 1}, 2},
        {"UI Textured", {388, -284, 488, -184}, {1, 1, 1, 1}, 3},
        {"UI Yellow", {-362, -234, -262, -134}, {1, 1, 0, 1}, 0},
        {"UI Purple", {-462, 116, -362, 216}, {0.5f, 0, 1, 1}, 0},
        {"UI Teal", {288, 116, 438, 216}, {0, 0.5f, 0.5f, 1}, 0},
    };
};

// The second part of the showcase: components of the UI library
// ("TevloUserInterface.dll") that the data builder writes with their fields on
// a second overlay canvas, in the band between the two rows above. Every
// texture is sampled by nearest texel, so each screen pixel shows one texel.
//
// That canvas carries a canvas scaler that scales with the screen size
// (reference 800 x 600, width and height matched half and half): on the
// 1024 x 768 screen its scale factor is 1.28, and a canvas point (x, y) is
// the screen pixel (512 + 1.28 x, 384 + 1.28 y). Every rectangle below is in
// canvas units; their edges at whole and half units never meet a pixel's
// centre.
struct UIShowcaseLibraryLayout
{
    static constexpr float kReferenceResolution[2] = {800, 600};
    static constexpr float kMatchWidthOrHeight = 0.5f;
    static constexpr float kScaleFactor = 1.28f;
    // A plain image without a sprite: the white texture in its colour.
    static constexpr float kRed[4] = {-375, -78, -313, -16};
    static constexpr float kRedColor[4] = {1, 0, 0, 1};
    // A sliced image of an 8 x 8 sprite with a 2-texel border all round:
    // the border texels kBorderTexel, the inner ones kInnerTexel. The sprite
    // has 100 pixels per unit like the scaler's reference, so a texel is one
    // canvas unit.
    static constexpr float kSliced[4] = {-297, -78, -235, -16};
    static constexpr int kSlicedBorder = 2;
    static constexpr unsigned char kBorderTexel[3] = {255, 255, 0};
    static constexpr unsigned char kInnerTexel[3] = {0, 0, 255};
    // A radial 360 fill at 0.25 of a white sprite, clockwise from the
    // bottom: its lower-left quadrant.
    static constexpr float kFilled[4] = {-219, -78, -157, -16};
    static constexpr float kFilledColor[4] = {1, 0, 1, 1};
    // A raw image of a 4 x 4 texture of four 2 x 2 quadrants, showing its
    // right half (uvRect 0.5, 0, 0.5, 1): the lower-right quadrant below,
    // the upper-right one above.
    static constexpr float kRaw[4] = {-141, -78, -79, -16};
    static constexpr unsigned char kQuadrantTexels[4][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 200}}; // LL, LR, UL, UR
    // A mask (its own image shown) and a child image that reaches below
    // and above it, clipped to it.
    static constexpr float kMask[4] = {-63, -78, -1, -16};
    static constexpr float kMaskColor[4] = {0, 1, 1, 1};
    static constexpr float kClipped[4] = {-47, -94, -17, 0};
    static constexpr float kClippedColor[4] = {1, 0.5f, 0, 1};
    // An image with a shadow: a copy in kShadowColor offset by kShadowOffset, behind it.
    static constexpr float kShadowed[4] = {15, -78, 77, -16};
    static constexpr float kShadowedColor[4] = {0, 0.6f, 0, 1};
    static constexpr float kShadowColor[4] = {0, 0, 0, 0.5f};
    static constexpr float kShadowOffset[2] = {6, -6};
    // A tiled image of a sprite over the whole quadrant texture (4 x 4
    // texels, so a tile of 4 canvas units), tiled from its lower-left
    // corner; its width of 62 leaves half a tile at the right, cut.
    static constexpr float kTiled[4] = {93, -78, 155, -16};
    static constexpr float kTiledTile = 4;
    // A text in the built-in font ("Arial.ttf") at size 25, which the
    // canvas's scale draws at 32 pixels, aligned to the upper left of its
    // rect (whose corner lies on a whole pixel), in kTextColor with an
    // outline of four kOutlineColor copies kOutlineDistance canvas units
    // (one pixel) away.
    static constexpr float kText[4] = {175, -75, 325, -25};
    static constexpr const char* kTextString = "Hello UI";
    static constexpr int kTextFontSize = 25;
    static constexpr int kTextPixelSize = 32;
    static constexpr float kTextColor[4] = {1, 1, 1, 1};
    static constexpr float kOutlineColor[4] = {0, 0, 0, 1};
    static constexpr float kOutlineDistance = 0.78125f;
    // A vertical layout group (spacing 5, children stretched across and
    // kept at their preferred height) of three images, each with a layout
    // element asking for a height of 30: stacked down from the top.
    static constexpr float kColumn[4] = {-375, 188, -313, 289};
    static constexpr float kColumnSpacing = 5;
    static constexpr float kColumnChildHeight = 30;
    static constexpr float kColumnColors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // A grid of three fixed columns of 40 x 40 cells 8 apart, six images
    // filled row by row from the upper left.
    static constexpr float kGrid[4] = {-297, 188, -156, 289};
    static constexpr float kGridCell = 40;
    static constexpr float kGridGap = 8;
    static constexpr int kGridColumns = 3;
    static constexpr float kGridColors[2][4] = {{1, 0, 1, 1}, {1, 1, 0, 1}};

    // The widgets, in the band above the library's first row; the canvas
    // carries a graphic raycaster and the scene an event system with the
    // touch input module. No widget navigates: a touch screen has no keys
    // to move a selection with, so a widget keeps none and looks normal
    // again once the finger lifts. Colour-tinted widgets tint white in
    // their normal state.
    //
    // A button whose click list calls the click counter on it
    // (ShowcaseScripts.h), with a label in the built-in font at the text's
    // size, aligned to the upper left of its rect (a corner on a whole
    // pixel), that the counter rewrites.
    static constexpr float kButton[4] = {-375, 25, -200, 75};
    static constexpr float kButtonColor[4] = {0.2f, 0.2f, 0.8f, 1};
    static constexpr float kButtonLabel[4] = {-350, 25, -200, 75};
    static constexpr const char* kButtonLabelString = "Clicked 0";
    static constexpr float kButtonLabelColor[4] = {1, 1, 1, 1};
    // A slider from 0 to 1, left to right, at 0: its track over the whole
    // rect, the fill from the left edge to the value's place across the
    // full height, and the handle centred on that place, kHandleWidth wide
    // and kHandleOverhang taller than the track above and below.
    static constexpr float kSlider[4] = {-150, 40, 100, 60};
    static constexpr float kSliderValue = 0;
    static constexpr float kTrackColor[4] = {0.4f, 0.4f, 0.4f, 1};
    static constexpr float kFillColor[4] = {1, 0.6f, 0, 1};
    static constexpr float kHandleColor[4] = {1, 1, 1, 1};
    static constexpr float kHandleWidth = 16;
    static constexpr float kHandleOverhang = 5;
    // Three toggles in one group (no switching all off), the first on: a
    // background with a check mark kCheckSize square at its centre, which
    // fades out when the toggle is off.
    static constexpr float kToggles[3][4] = {{125, 30, 165, 70}, {175, 30, 215, 70}, {225, 30, 265, 70}};
    static constexpr int kToggleOn = 0;
    static constexpr float kToggleColor[4] = {0.8f, 0.8f, 0.8f, 1};
    static constexpr float kCheckColor[4] = {0, 0.4f, 0, 1};
    static constexpr float kCheckSize = 24;
    // A button with the Animation transition: an animator whose controller
    // has the four triggers, each taking it to the state of that name at
    // once; every state's clip holds the scale at 1 but Pressed's, which
    // grows it about its centre to kPressedScale over kPressedSeconds and
    // holds it there.
    static constexpr float kAnimated[4] = {-100, 105, 0, 155};
    static constexpr float kAnimatedColor[4] = {0.6f, 0.2f, 0.6f, 1};
    static constexpr float kPressedScale = 1.25f;
    static constexpr float kPressedSeconds = 0.2f;
    // A vertical scroll view: its own rect is the view, an image in
    // kScrollViewColor with a mask that clips the content to it. The content
    // spans the view's width from its top edge (pivot at its top) and holds
    // kScrollItems images under a vertical layout group (spacing
    // kScrollItemSpacing, children stretched across at their preferred
    // height of kScrollItemHeight, colours alternating), its height fitted
    // to them by a content size fitter: kScrollContentHeight, so it can move
    // kScrollContentHeight minus the view's height. The movement is elastic
    // (kScrollElasticity) with inertia (kScrollDecelerationRate); the content
    // starts kScrollStartOffset above its top position, part way down the
    // list, so that a finger can pull it back towards the top and fling it
    // past. A vertical scrollbar beside it (bottom to top, track in
    // kScrollbarColor, the handle in kScrollHandleColor over a sliding area
    // as large as the track) shows the view's share of the content as the
    // handle's size and the position as its place.
    static constexpr float kScrollView[4] = {-125, 190, 5, 290};
    static constexpr float kScrollViewColor[4] = {0.1f, 0.1f, 0.1f, 1};
    static constexpr int kScrollItems = 10;
    static constexpr float kScrollItemHeight = 31;
    static constexpr float kScrollItemSpacing = 10;
    static constexpr float kScrollContentHeight = kScrollItems * kScrollItemHeight + (kScrollItems - 1) * kScrollItemSpacing;
    static constexpr float kScrollItemColors[2][4] = {{1, 0.8f, 0.2f, 1}, {0.2f, 0.8f, 1, 1}};
    static constexpr float kScrollElasticity = 0.1f;
    static constexpr float kScrollDecelerationRate = 0.135f;
    static constexpr float kScrollStartOffset = 200;
    static constexpr float kScrollbar[4] = {10, 190, 25, 290};
    static constexpr float kScrollbarColor[4] = {0.3f, 0.3f, 0.3f, 1};
    static constexpr float kScrollHandleColor[4] = {0.9f, 0.9f, 0.9f, 1};
    // An input field, single line and of any content, empty: its image in
    // kInputFieldColor, then over it the field's text and the placeholder,
    // both in the built-in font at the text's size and aligned to the upper
    // left of kInputFieldText (a corner on a whole pixel). The placeholder
    // shows kPlaceholderString while the field's text is empty. Its end-edit
    // list calls the edit counter on it (ShowcaseScripts.h).
    static constexpr float kInputFieldRoom[4] = {50, 105, 200, 155};
    static constexpr float kInputFieldColor[4] = {0.15f, 0.15f, 0.3f, 1};
    static constexpr float kInputFieldText[4] = {75, 105, 200, 150};
    static constexpr float kInputFieldTextColor[4] = {1, 1, 1, 1};
    static constexpr const char* kPlaceholderString = "Type";
    static constexpr float kPlaceholderColor[4] = {0.6f, 0.6f, 0.6f, 1};
};

// Registers "UIShowcaseScripts.dll": `UIShowcaseFeeder`, a script on the
// overlay canvas that, when it starts, hands every element of the layout to
// the canvas renderer of the object of its name (CanvasRenderer.SetVertices,
// SetMaterial and SetColor, the mask flag), with the default canvas
// material and, for the clipped element, a copy of it that tests the mask's
// stencil value; the textured element gets a texture the script fills. It says "UI showcase: fed <n> renderers". Registers once.
ScriptImage* RegisterUIShowcaseScriptsAssembly();
constexpr const char* kUIShowcaseScriptsAssembly = "UIShowcaseScripts.dll";
constexpr const char* kUIShowcaseFeederClassName = "UIShowcaseFeeder";
