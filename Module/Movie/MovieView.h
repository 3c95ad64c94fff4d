// The movie view: plays one movie file at a time into a window of the host,
// through a DirectShow filter graph whose Video Mixing Renderer draws windowless
// into the rectangle (0, 0)-(800, 600) of that window.
#pragma once

#include <string>

#include "ModuleExports.h"
#include "PlatformTypes.h"

// The view holds DirectShow's interfaces by pointer only: their declarations
// (and dshow.h's renaming of the C library's string functions) stay out of a
// host's build. They are the SDK's own structs, so the class's layout and
// names are those of the module's build, which includes dshow.h; a host's
// own view derived from this class that calls them includes dshow.h itself.
#if defined(_WIN32)
struct IGraphBuilder;
struct IMediaControl;
struct IMediaPosition;
struct IMediaEventEx;
struct IMediaSeeking;
struct IBasicAudio;
struct IVMRWindowlessControl;
#endif

class MOVIE_API cMovieView {
public:
    cMovieView();
    cMovieView(const cMovieView& other);
    cMovieView& operator=(const cMovieView& other);
    virtual ~cMovieView();

    // Binds the window the next movie plays into; always true.
    virtual bool Create(HWND hWnd);
    // Releases every playback interface of the current movie.
    virtual void Destroy();
    // Releases the movie before, builds a stopped graph for the file with the
    // video placed at (0, 0)-(800, 600) of the window, and shows the view.
    // Reports nothing: a file that cannot be played reads as not playing.
    virtual void SetMovie(const char* szPath, const char* szName);
    virtual void Play(bool bFlag1, bool bFlag2);
    // Hides the view and releases the movie; releasing the graph ends playback.
    virtual void Stop();
    // Repaints the current frame; call it in place of BeginPaint/EndPaint while
    // handling the window's paint request.
    virtual void Draw();
    virtual void Run(DWORD dwValue);
    virtual void Show(bool bShow);
    virtual bool IsShow();
    virtual void Loop(bool bLoop);
    virtual bool IsLoop();
    // True while the graph's position lies before the movie's end.
    virtual bool IsPlaying();

protected:
    virtual void InitializeWindowlessVMR();

    IGraphBuilder* m_pGraphBuilder;
    IMediaControl* m_pMediaControl;
    IMediaPosition* m_pMediaPosition;
    IMediaEventEx* m_pMediaEventEx;
    IMediaSeeking* m_pMediaSeeking;
    IBasicAudio* m_pBasicAudio;
    IVMRWindowlessControl* m_pWindowlessControl;
    HWND m_hWnd;
    bool m_bShow;
    bool m_bLoop;
    std::string m_strName;
};

// The module's own movie view, made on the first call and kept until the
// library is unloaded. Call Stop on it before unloading the library.
MOVIE_API cMovieView* GetcMovieView();
