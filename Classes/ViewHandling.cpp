/*
 * Decides which root controller hosts the main view, which orientations it allows, and how the
 * engine is turned when a script or the device asks for a new orientation. A turn runs in one
 * order whichever side starts it: the view takes the new content orientation, the host lays it out
 * again, and the view then rebuilds its surface if the layout found a new size. The layout step
 * links the two halves, as it raises the rebuild flag that the last step consumes. Scripts come in
 * through CheckOrientationRequest and devices through DeviceDidRotate. The free functions hold the
 * transform arithmetic and the mask rules, and the status bar answers are cached in two globals.
 */
#include "Classes/ViewHandling.h"
#include <cmath>
#include "Classes/AppProperties.h"
#include "Classes/Orientation.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/TevloAppController.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Built for row vectors: a quarter turn (pi/2) gives a = 0, b = 1, c = -1, d = 0, which takes (1,
// 0) to (0, 1).
ShellAffineTransform Rotation(float angle)
{
    ShellAffineTransform t;
    t.a = std::cos(angle);
    t.b = std::sin(angle);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

void PostViewNotification(const char* name)
{
    ShellNotification notification;
    notification.name = name;
    PostShellNotification(notification);
}

// Gives 0 for the auto-rotating kind and for kNone, which callers read as "not locked".
int OrientationOfKind(ViewControllerKind kind)
{
    switch (kind)
    {
    case ViewControllerKind::kPortraitOnly: return 1;
    case ViewControllerKind::kPortraitUpsideDownOnly: return 2;
    case ViewControllerKind::kLandscapeLeftOnly: return 3;
    case ViewControllerKind::kLandscapeRightOnly: return 4;
    default: return 0;
    }
}

// -1 means not read yet; 0 and 1 are kept answers.
int g_StatusBarHidden = -1;
int g_StatusBarStyle = -1;
} // namespace

ShellAffineTransform ConcatTransforms(const ShellAffineTransform& t1, const ShellAffineTransform& t2)
{
    ShellAffineTransform r;
    r.a = t1.a * t2.a + t1.b * t2.c;
    r.b = t1.a * t2.b + t1.b * t2.d;
    r.c = t1.c * t2.a + t1.d * t2.c;
    r.d = t1.c * t2.b + t1.d * t2.d;
    // The first translation goes through the second matrix before the second translation is added:
    // a shift by (10, 0) followed by a quarter turn gives tx = 0, ty = 10.
    r.tx = t1.tx * t2.a + t1.ty * t2.c + t2.tx;
    r.ty = t1.tx * t2.b + t1.ty * t2.d + t2.ty;
    return r;
}

ShellAffineTransform InvertTransform(const ShellAffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    // A zero or non-finite determinant would fill the result with infinities or NaNs.
    if (det == 0.0f || !std::isfinite(det))
        return ShellAffineTransform();
    ShellAffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    // The translation is undone in the inverted axes: for a scale of 2 with tx = 10, det is 4 and
    // tx becomes (0 - 2 * 10) / 4 = -5, so 20 maps back to 20 * 0.5 - 5 = 5.
    r.tx = (t.c * t.ty - t.d * t.tx) / det;
    r.ty = (t.b * t.tx - t.a * t.ty) / det;
    return r;
}

ShellAffineTransform TransformForOrientation(int orientation)
{
    const float pi = 3.14159265358979f;
    switch (orientation)
    {
    case 2: return Rotation(pi);
    case 3: return Rotation(pi / 2);
    case 4: return Rotation(-pi / 2);
    default: return ShellAffineTransform();
    }
}

ShellAffineTransform TransformBetweenOrientations(int from, int to)
{
    // From 3 to 4 this undoes pi/2 and then turns by -pi/2, a half turn in all; equal orientations
    // cancel out.
    return ConcatTransforms(InvertTransform(TransformForOrientation(from)), TransformForOrientation(to));
}

ViewControllerKind ControllerForOrientation(int orientation, bool osAtLeast8)
{
    if (!osAtLeast8)
        return ViewControllerKind::kNone;
    switch (orientation)
    {
    case 1: return ViewControllerKind::kPortraitOnly;
    case 2: return ViewControllerKind::kPortraitUpsideDownOnly;
    case 3: return ViewControllerKind::kLandscapeLeftOnly;
    case 4: return ViewControllerKind::kLandscapeRightOnly;
    default: AssertString("bad ScreenOrientation provided"); return ViewControllerKind::kNone;
    }
}

ViewControllerKind RootControllerFor(int requestedOrientation, bool osAtLeast8)
{
    if (!osAtLeast8 || requestedOrientation == 5)
        return ViewControllerKind::kAutorotating;
    return ControllerForOrientation(requestedOrientation, osAtLeast8);
}

int SupportedInterfaceOrientations(ViewControllerKind kind, int requestedOrientation, int enabledBits, int currentOrientation)
{
    const int locked = OrientationOfKind(kind);
    // The mask has bit n for orientation n, so bit 0 is unused: a controller locked to 3 gives 1
    // << 3 = 8.
    if (locked != 0)
        return 1 << locked;
    return SupportedOrientationMask(requestedOrientation, enabledBits, currentOrientation);
}

bool ShouldAutorotateToOrientation(int interfaceOrientation, int requestedOrientation, int enabledBits)
{
    int bit = 0;
    const int orientation = ConvertToTevloOrientation(interfaceOrientation, &bit);
    if (requestedOrientation == 5)
        return (enabledBits & bit) != 0;
    // The range is tested on the raw value, so a number outside 1 to 4 is refused whatever it
    // converts to.
    return interfaceOrientation >= 1 && interfaceOrientation <= 4 && orientation == requestedOrientation;
}

bool PrefersStatusBarHidden()
{
    if (g_StatusBarHidden < 0)
    {
        const std::string* value = GetAppProperty("UIStatusBarHidden");
        // The answer is kept from here on, so a later change of the property is not seen until
        // ResetStatusBarAnswers.
        g_StatusBarHidden = value == nullptr || AppPropertyBoolValue(*value) ? 1 : 0;
    }
    return g_StatusBarHidden == 1;
}

int PreferredStatusBarStyle()
{
    if (g_StatusBarStyle < 0)
    {
        const std::string* value = GetAppProperty("UIStatusBarStyle");
        g_StatusBarStyle =
            value != nullptr && (*value == "UIStatusBarStyleBlackOpaque" || *value == "UIStatusBarStyleBlackTranslucent") ? 1 : 0;
    }
    return g_StatusBarStyle;
}

void ResetStatusBarAnswers() { g_StatusBarHidden = g_StatusBarStyle = -1; }

// ---- The main view

void TevloMainView::OnUpdateSurfaceSize(float width, float height, float scale)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    const float w = width * scale, h = height * scale;
    // Converting a negative, infinite or NaN float to an unsigned integer is undefined, so such
    // sizes become 0. Fractions are cut: 333.3 points at scale 3 give 999 pixels.
    const uint32_t pixelWidth = w > 0.0f && std::isfinite(w) ? uint32_t(w) : 0u;
    const uint32_t pixelHeight = h > 0.0f && std::isfinite(h) ? uint32_t(h) : 0u;
    m_Host.UpdateSurfaceSize(pixelWidth, pixelHeight, ConvertToTevloOrientation(m_CurOrientation));
}

void TevloMainView::LayoutSubviews(float width, float height, float scale)
{
    // Must come before OnUpdateSurfaceSize, which overwrites the stored size; the other way round
    // no change would ever be found. The sizes compared are points, without the scale.
    if (width != m_SurfaceWidth || height != m_SurfaceHeight)
        m_RecreateView = true;
    OnUpdateSurfaceSize(width, height, scale);
}

void TevloMainView::WillRotateTo(int orientation)
{
    // Stored first, so that a layout between this call and DidRotate already reports the new
    // orientation with its surface size.
    m_CurOrientation = orientation;
    CallRenderDelegateWithArg(RenderHook::kOrientationChange, orientation);
    PostViewNotification("kTevloViewWillRotate");
}

void TevloMainView::DidRotate()
{
    // The extra frame is drawn only after a rebuild, to fill the new surface at once; the
    // notification goes out in both cases.
    if (m_RecreateView)
    {
        RecreateSurface();
        if (m_Host.CanRunFrame())
            m_Host.RunFrame();
    }
    PostViewNotification("kTevloViewDidRotate");
}

void TevloMainView::RecreateSurface()
{
    m_Host.RecreateMainDisplaySurface();
    m_RecreateView = false;
}

void TevloMainView::RecreateSurfaceIfNeeded()
{
    if (m_RecreateView || !m_Host.MainDisplaySurfaceIsCurrent())
        RecreateSurface();
}

// ---- The view handling

void ViewHandling::CreateRootController(int requestedOrientation)
{
    m_Requested = requestedOrientation;
    m_Root = RootControllerFor(requestedOrientation, m_OSAtLeast8);
    m_Autorotating = m_Root == ViewControllerKind::kAutorotating;
    // 0 means that no content orientation was set yet. InterfaceOrientation reads m_Root and
    // m_Requested, so both are assigned above.
    if (m_View.ContentOrientation() == 0)
        m_View.SetContentOrientation(InterfaceOrientation());
}

void ViewHandling::CheckOrientationRequest(int requestedOrientation, int enabledBits)
{
    // Kept even when the request below is ignored, since the allowed orientations depend on it.
    m_EnabledBits = enabledBits;
    if (requestedOrientation < 1 || requestedOrientation > 5)
        return;
    m_Requested = requestedOrientation;
    if (requestedOrientation == 5)
    {
        // This runs at every repaint, so the flag limits the switch to the first one that sees 5.
        // The new controller is in place before the platform re-checks the device.
        if (!m_Autorotating)
        {
            TransitionToViewController(RootControllerFor(requestedOrientation, m_OSAtLeast8));
            m_Host.AttemptRotationToDeviceOrientation();
        }
        m_Autorotating = true;
        return;
    }
    // With content 1 and request 3 the engine is turned once; at the next repaint the content is
    // already 3 and nothing runs.
    if (requestedOrientation != m_View.ContentOrientation())
        OrientTevlo(requestedOrientation);
    m_Autorotating = false;
}

void ViewHandling::OrientTevlo(int orientation)
{
    // Rendering is finished before the steps below can rebuild the surface.
    if (m_Host.IsEngineStarted())
        m_Host.FinishRendering();
    m_Host.StartReorientation();
    OnForcedOrientation(orientation);
    m_Host.SetStatusBarOrientation(ConvertToIOSOrientation(orientation));
    m_Host.FinishReorientation();
}

void ViewHandling::OnForcedOrientation(int orientation)
{
    m_View.WillRotateTo(orientation);
    // The controller follows m_Requested, not the argument, so under auto-rotation (5) a forced
    // turn keeps the auto-rotating controller.
    TransitionToViewController(RootControllerFor(m_Requested, m_OSAtLeast8));
    m_View.DidRotate();
}

void ViewHandling::UpdateOrientationFromController()
{
    const int orientation = ConvertToTevloOrientation(InterfaceOrientation());
    CallRenderDelegateWithArg(RenderHook::kOrientationChange, orientation);
    OrientTevlo(orientation);
}

void ViewHandling::TransitionToViewController(ViewControllerKind kind)
{
    // kNone leaves the present controller, the count and the layout untouched; any other kind is
    // laid out again, even the one already in place.
    if (kind == ViewControllerKind::kNone)
        return;
    m_Root = kind;
    ++m_Transitions;
    m_Host.LayoutMainView();
}

bool ViewHandling::DeviceDidRotate(int interfaceOrientation)
{
    // The range test also keeps the shift below within the mask's four orientations.
    if (interfaceOrientation < 1 || interfaceOrientation > 4 || ConvertToTevloOrientation(interfaceOrientation) == m_View.ContentOrientation())
        return false;
    // For a controller locked to 3 the mask is 8, so a device turn to 4 tests bit 16 and is
    // refused.
    if (m_Root == ViewControllerKind::kNone || (SupportedOrientations() & (1 << interfaceOrientation)) == 0)
        return false;
    WillRotateToInterfaceOrientation(interfaceOrientation);
    DidRotateFromInterfaceOrientation();
    return true;
}

void ViewHandling::WillRotateToInterfaceOrientation(int interfaceOrientation)
{
    m_View.WillRotateTo(ConvertToTevloOrientation(interfaceOrientation));
    m_Host.StartReorientation();
}

void ViewHandling::DidRotateFromInterfaceOrientation()
{
    // The layout comes first because it finds the new size and marks the rebuild that DidRotate
    // then carries out.
    m_Host.LayoutMainView();
    m_View.DidRotate();
    m_Host.FinishReorientation();
}

// With an allowed mask of 0x18 (orientations 3 and 4) and a window that reports 1, the search
// returns 3; an empty mask gives 1.
int ViewHandling::InterfaceOrientation() const
{
    const int locked = OrientationOfKind(m_Root);
    if (locked != 0)
        return locked;
    const int window = m_Host.WindowInterfaceOrientation();
    const int mask = SupportedOrientations();
    if ((mask & (1 << window)) != 0)
        return window;
    // The window's shape is not allowed: the first orientation that is.
    for (int o = 1; o <= 4; ++o)
        if ((mask & (1 << o)) != 0)
            return o;
    return 1;
}

int ViewHandling::SupportedOrientations() const
{
    return SupportedInterfaceOrientations(m_Root, m_Requested, m_EnabledBits, m_View.ContentOrientation());
}
