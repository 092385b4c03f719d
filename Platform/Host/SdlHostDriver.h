#pragma once
#include "Platform/Host/HostDriver.h"

struct SDL_Window;

// The driver of a desktop with a display (X11 or Wayland), over SDL2: one
// window whose EGL surface the main GL context draws into, the left mouse
// button as one finger and a touch screen's fingers as fingers, text input,
// focus as activity, minimising as the background, closing as the end.
class SdlHostDriver : public HostDriver
{
public:
    SdlHostDriver();
    ~SdlHostDriver() override;
    SdlHostDriver(const SdlHostDriver&) = delete;
    SdlHostDriver& operator=(const SdlHostDriver&) = delete;

    // Starts SDL's video; false (with the reason logged) when there is no
    // display to open a window on.
    bool Initialize(const char* title);

    bool IsWindowed() const override { return true; }
    double GetTime() const override;
    void WaitUntil(double time) override;
    int GetRefreshRate() const override;
    bool PollEvent(HostEvent& event) override;
    void GetViewSize(int& width, int& height) const override;
    float GetContentScale() const override;
    bool CreateGLContext(int majorVersion, int width, int height, GLContextHandles& out) override;
    void SwapBuffers() override;
    void SetTextInputActive(bool active) override;
    void SetScreenSaverEnabled(bool enabled) override;
    void PresentMessage(const std::string& title, const std::string& text) override;

    SDL_Window* GetWindow() const { return m_Window; }
    // The engine's key code of an SDL key symbol; 0 for a key it has none
    // for.
    static int KeyCodeOf(int sdlKey);
    // A window of width x height on a screen of screenWidth x screenHeight:
    // as asked where it fits, else scaled down to the largest size of the
    // same shape that fits (never below 1 x 1). A screen of no size leaves
    // the window as asked.
    static void FitToScreen(int& width, int& height, int screenWidth, int screenHeight);

private:
    void DestroyWindow();
    bool TranslateEvent(const void* sdlEvent, HostEvent& event);

    SDL_Window* m_Window = nullptr;
    void* m_GLContext = nullptr;
    bool m_Initialized = false;
    bool m_MouseDown = false;
    float m_LastMouseX = 0;
    float m_LastMouseY = 0;
    int m_MouseTapCount = 1;
    // The second event of an SDL event that makes two (return, escape and
    // backspace end or edit typed text and are keys as well).
    HostEvent m_Pending;
    bool m_HasPending = false;
    char m_Title[64] = {};
};
