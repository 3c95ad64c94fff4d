// A Direct3D 9 game host of the movie module: a window with a windowed
// Direct3D 9 device that renders the host's scene every frame, a movie played
// over it through the module's movie view, and a background set driven every
// frame throughout.
//
//   d3d9host MOVIE [SECONDS]
//
// Renders the scene for SECONDS (default 1), plays MOVIE to its end, renders
// the scene for SECONDS again and exits with status 0; status 1 when the
// device could not be made or brought back after the movie.
//
// What the platform makes a host do here (doc/host-guide.md, "A Direct3D
// host"): no Present while the movie plays, the area outside the movie's
// rectangle painted with GDI in the paint handler, the device Reset after
// Stop, and the thread's floating-point precision put back after SetMovie.
#include <windows.h>

#include <d3d9.h>
#include <float.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <MovieView.h>
#include <PerMovie.h>

namespace {

const int kClientWidth = 1024;
const int kClientHeight = 768;
// The movie's rectangle in the client area, whatever the window's size.
const RECT kMovieRect = {0, 0, 800, 600};

const D3DCOLOR kClearColour = D3DCOLOR_XRGB(32, 96, 160);
// What the host shows around the movie while it plays.
const COLORREF kSurroundColour = RGB(96, 48, 16);

struct Host {
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params = {};
    cMovieView* movie = nullptr;
    bool moviePlaying = false;
};

Host g_host;

// The renderer wipes the client area outside its rectangle to black while
// the movie plays. Present does not reach the window then; GDI does.
void PaintAroundMovie(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT right = {kMovieRect.right, 0, client.right, client.bottom};
    const RECT below = {0, kMovieRect.bottom, kMovieRect.right, client.bottom};
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(kSurroundColour);
    FillRect(dc, &right, brush);
    FillRect(dc, &below, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        if (g_host.moviePlaying) {
            g_host.movie->Draw();  // opens and closes the paint cycle itself
            PaintAroundMovie(hwnd);
        }
        // Otherwise the scene reaches the window by Present, every frame.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // Present or the renderer covers the whole client area
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// One frame's worth of messages; false once the window is closed.
bool PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Sleep(15);
    return true;
}

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
const DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The host's own scene: its clear colour and a turning triangle.
void RenderScene(int frame)
{
    IDirect3DDevice9* device = g_host.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        const float angle = frame * 0.05f;
        Vertex triangle[3];
        for (int i = 0; i < 3; ++i) {
            const float a = angle + i * 2.0944f;
            triangle[i] = {512.0f + 150.0f * std::cos(a), 384.0f + 150.0f * std::sin(a), 0.5f, 1.0f,
                           D3DCOLOR_XRGB(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i == 2 ? 255 : 0)};
        }
        device->SetFVF(kVertexFormat);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
        device->EndScene();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool CreateDevice()
{
    g_host.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_host.d3d) return false;
    D3DPRESENT_PARAMETERS& params = g_host.params;
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_UNKNOWN;  // the desktop's
    params.hDeviceWindow = g_host.hwnd;
    params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // FPU_PRESERVE: the device leaves the thread's double precision alone.
    const HRESULT hr = g_host.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_host.hwnd,
                                                D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,
                                                &params, &g_host.device);
    if (FAILED(hr)) std::fprintf(stderr, "d3d9host: CreateDevice failed (0x%08lx)\n", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: d3d9host MOVIE [SECONDS]\n");
        return 2;
    }
    const DWORD sceneMs = static_cast<DWORD>((argc > 2 ? std::atof(argv[2]) : 1.0) * 1000);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "d3d9host";
    RegisterClassA(&wc);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    g_host.hwnd = CreateWindowA("d3d9host", "Direct3D 9 host", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!CreateDevice()) return 1;

    // The module's movie view; the first call gives this thread COM.
    g_host.movie = GetcMovieView();
    g_host.movie->Create(g_host.hwnd);

    // The backgrounds of client_config\permovie.ini, driven every frame.
    cPerMovie backgrounds;
    backgrounds.Create();
    backgrounds.SetActive();
    backgrounds.Show(true);

    bool open = true;
    int frameCount = 0;
    auto runFrame = [&]() {
        backgrounds.Run(static_cast<DWORD>(frameCount));
        backgrounds.Draw();
        ++frameCount;
        open = PumpMessages();
    };

    int sceneFrames = 0;
    for (DWORD start = GetTickCount(); open && GetTickCount() - start < sceneMs; ++sceneFrames) {
        RenderScene(frameCount);
        runFrame();
    }
    std::printf("scene: %d frames\n", sceneFrames);

    // Building the movie's graph drops the thread's x87 unit to single
    // precision; the host's own arithmetic wants its precision back.
    const unsigned int fpu = _control87(0, 0);
    g_host.movie->SetMovie(argv[1], "movie");
    _control87(fpu, _MCW_PC);
    g_host.movie->Play(false, false);
    g_host.moviePlaying = true;
    // No Present while the movie plays: frames that the device presents
    // cover the video now and then.
    const DWORD movieStart = GetTickCount();
    while (open && g_host.movie->IsPlaying()) {
        InvalidateRect(g_host.hwnd, nullptr, FALSE);
        runFrame();
    }
    const DWORD moviePlayed = GetTickCount() - movieStart;
    g_host.movie->Stop();
    g_host.moviePlaying = false;
    std::printf("movie: ended after %lu ms\n", static_cast<unsigned long>(moviePlayed));

    // After the movie the device presents without error but nothing reaches
    // the window until it is Reset. A host with resources in D3DPOOL_DEFAULT
    // releases them before Reset and makes them again after it.
    const HRESULT reset = g_host.device->Reset(&g_host.params);
    std::printf("reset: 0x%08lx\n", static_cast<unsigned long>(reset));

    sceneFrames = 0;
    for (DWORD start = GetTickCount(); open && SUCCEEDED(reset) && GetTickCount() - start < sceneMs; ++sceneFrames) {
        RenderScene(frameCount);
        runFrame();
    }
    std::printf("scene after the movie: %d frames\n", sceneFrames);

    backgrounds.Destroy();  // before the set goes: its destructor frees only the list
    g_host.device->Release();
    g_host.d3d->Release();
    if (IsWindow(g_host.hwnd)) DestroyWindow(g_host.hwnd);
    return SUCCEEDED(reset) && moviePlayed > 0 ? 0 : 1;
}
