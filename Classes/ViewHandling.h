#pragma once
#include <cstdint>

// The main view's and the root view controllers' decisions: which controller
// hosts the view for the engine's requested orientation, which interface
// orientations it allows, the status bar, and the re-orientation of the
// engine when a script asks for another orientation. The window stands for
// the view; what the platform would do with the view's layer the host does.

// A 2D affine transform, applied to row vectors (x, y, 1):
// x' = a x + c y + tx, y' = b x + d y + ty.
struct ShellAffineTransform
{
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
// `first` followed by `second`.
ShellAffineTransform ConcatTransforms(const ShellAffineTransform& first, const ShellAffineTransform& second);
// The identity for a transform that cannot be inverted.
ShellAffineTransform InvertTransform(const ShellAffineTransform& t);
// The view's rotation for an engine orientation: 2 by pi, 3 by pi/2, 4 by
// -pi/2, anything else none.
ShellAffineTransform TransformForOrientation(int orientation);
// The inverse of `from`'s rotation, then `to`'s.
ShellAffineTransform TransformBetweenOrientations(int from, int to);

// The root controller classes: the auto-rotating one and the four locked to
// one orientation.
enum class ViewControllerKind
{
    kNone,
    kAutorotating,
    kPortraitOnly,
    kPortraitUpsideDownOnly,
    kLandscapeLeftOnly,
    kLandscapeRightOnly,
};
// The locked controller for an engine orientation 1..4; kNone before OS 8,
// and for any other value (with the assertion "bad ScreenOrientation
// provided").
ViewControllerKind ControllerForOrientation(int orientation, bool osAtLeast8);
// Before OS 8, or under auto-rotation (5), the auto-rotating controller;
// else the one locked to the requested orientation.
ViewControllerKind RootControllerFor(int requestedOrientation, bool osAtLeast8);
// A controller's supportedInterfaceOrientations (platform mask): the locked
// ones their single orientation, the auto-rotating one by the engine's
// request and enabled orientation bits.
int SupportedInterfaceOrientations(ViewControllerKind kind, int requestedOrientation, int enabledBits, int currentOrientation);
// Whether the auto-rotating controller may turn to an interface orientation:
// under auto-rotation when its bit is enabled, else only to the requested one.
bool ShouldAutorotateToOrientation(int interfaceOrientation, int requestedOrientation, int enabledBits);
// "UIStatusBarHidden" (hidden when the key is absent) and "UIStatusBarStyle"
// (1 for the two black styles, else 0); each read once and kept.
bool PrefersStatusBarHidden();
int PreferredStatusBarStyle();
// Forgets the kept answers (tests that change the property list).
void ResetStatusBarAnswers();

// What the view handling asks of the shell around it. Every step is one the
// shell must take, so none has a default.
class ViewHost
{
public:
    virtual ~ViewHost() = default;
    // The view's surface in pixels with the content orientation, for the
    // screen manager (TevloUpdateSurfaceSize).
    virtual void UpdateSurfaceSize(uint32_t pixelWidth, uint32_t pixelHeight, int orientation) = 0;
    // Rebuilds the main display's surface (nothing before graphics are up).
    virtual void RecreateMainDisplaySurface() = 0;
    // Whether the main display's surface has the sizes and sample count the
    // screen and the quality settings ask for now.
    virtual bool MainDisplaySurfaceIsCurrent() const = 0;
    // Whether the engine has started and is not paused, and one frame.
    virtual bool CanRunFrame() const = 0;
    virtual void RunFrame() = 0;
    virtual bool IsEngineStarted() const = 0;
    virtual void FinishRendering() = 0;
    // The platform re-checks the device's orientation.
    virtual void AttemptRotationToDeviceOrientation() = 0;
    virtual void SetStatusBarOrientation(int interfaceOrientation) = 0;
    // The on-screen keyboard around a re-orientation.
    virtual void StartReorientation() = 0;
    virtual void FinishReorientation() = 0;
    // The orientation the window's shape gives: 3 when wider than high, else 1.
    virtual int WindowInterfaceOrientation() const = 0;
    // Lays the main view out again at the window's size
    // (TevloMainView::LayoutSubviews).
    virtual void LayoutMainView() = 0;
};

// The main view's state: the surface size it last reported, its content
// orientation and whether its surface must be rebuilt.
class TevloMainView
{
public:
    explicit TevloMainView(ViewHost& host) : m_Host(host) {}
    // A size in points at a content scale: the pixel size (each truncated)
    // goes to the screen manager with the content orientation.
    void OnUpdateSurfaceSize(float width, float height, float scale);
    // The view's bounds changed (or were laid out again): a new size asks
    // for a rebuild at the next check or rotation.
    void LayoutSubviews(float width, float height, float scale);
    // Before a rotation: the content orientation, the render delegate's
    // orientation change and "kTevloViewWillRotate".
    void WillRotateTo(int orientation);
    // After it: a pending rebuild and one frame, then "kTevloViewDidRotate".
    void DidRotate();
    // Rebuilds the surface (the host does nothing before graphics are up)
    // and clears the pending rebuild.
    void RecreateSurface();
    // Rebuilds it when a rebuild is pending or the surface no longer fits.
    void RecreateSurfaceIfNeeded();
    int ContentOrientation() const { return m_CurOrientation; }
    void SetContentOrientation(int orientation) { m_CurOrientation = orientation; }
    bool NeedsRecreate() const { return m_RecreateView; }
    float SurfaceWidth() const { return m_SurfaceWidth; }
    float SurfaceHeight() const { return m_SurfaceHeight; }

private:
    ViewHost& m_Host;
    float m_SurfaceWidth = 0;
    float m_SurfaceHeight = 0;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};

// The application's view handling: the root controller in place and the
// engine's re-orientation.
class ViewHandling
{
public:
    ViewHandling(ViewHost& host, bool osAtLeast8) : m_Host(host), m_View(host), m_OSAtLeast8(osAtLeast8) {}

    // The root controller at launch, for the engine's requested orientation.
    void CreateRootController(int requestedOrientation);
    // At every repaint: follows the engine's requested orientation (0: none
    // asked yet, nothing happens).
    void CheckOrientationRequest(int requestedOrientation, int enabledBits);
    void OrientTevlo(int orientation);
    void OnForcedOrientation(int orientation);
    // The engine takes the root controller's interface orientation.
    void UpdateOrientationFromController();
    // The new controller takes the view; the view is laid out again.
    void TransitionToViewController(ViewControllerKind kind);
    // The device turned to an interface orientation (here: the window took
    // that shape). When the root controller allows it and the view's content
    // is not there yet, the controller's rotation runs: WillRotateTo, then
    // DidRotateFrom. True when it ran.
    bool DeviceDidRotate(int interfaceOrientation);
    // The root controller's rotation steps: before, the view's content
    // orientation (with the render delegate's orientation change and
    // "kTevloViewWillRotate") and the keyboard's reorientation; after, the
    // view laid out at its new bounds, its didRotate (a rebuild and a
    // redrawn frame when its size changed, then "kTevloViewDidRotate") and
    // the keyboard's.
    void WillRotateToInterfaceOrientation(int interfaceOrientation);
    void DidRotateFromInterfaceOrientation();

    ViewControllerKind RootController() const { return m_Root; }
    // The root controller's interface orientation: a locked controller's
    // own, the auto-rotating one's the window's shape where allowed.
    int InterfaceOrientation() const;
    int SupportedOrientations() const;
    bool IsAutorotating() const { return m_Autorotating; }
    int TransitionCount() const { return m_Transitions; }
    TevloMainView& View() { return m_View; }

private:
    ViewHost& m_Host;
    TevloMainView m_View;
    bool m_OSAtLeast8;
    ViewControllerKind m_Root = ViewControllerKind::kNone;
    int m_Requested = 0;
    int m_EnabledBits = 0xF;
    bool m_Autorotating = false;
    int m_Transitions = 0;
};
