#pragma once
#include <string>
#include <vector>
#include "Tools/ProcessCheck/ProcessCheck.h"

// The UI showcase's frame as its layout (Tools/DefaultScripts/UIShowcaseScripts.h)
// draws it, built pixel by pixel for the checks that compare the player's
// screenshots with it: the canvas renderers the feeding script fills, the
// library's components and its widgets in the state given. Text pixels are
// the font engine's own glyph coverage for the strings at their pixel size,
// from the bytes of the font file the built-in font holds.
struct UIShowcaseWidgetState
{
    // What the click counter's label shows.
    std::string buttonLabel;
    float sliderValue;
    // The toggle of the group that is on.
    int toggleOn;
    // The animated button's scale about its centre.
    float animatedScale;
    // How far the scroll view's content lies above its top position, in
    // canvas units: 0 at the top of the list; past either end the elastic
    // overshoot, which shrinks the scrollbar's handle.
    float scrollOffset;
    // The input field's text; while it is empty the placeholder shows.
    std::string inputText;
};

// The widgets as the scene starts.
UIShowcaseWidgetState InitialUIShowcaseState();

// False when the font engine could not render the texts' glyphs from
// `fontFile`; `image` is then left empty.
bool BuildUIShowcaseImage(const UIShowcaseWidgetState& state, const std::vector<char>& fontFile, RgbImage& image);
