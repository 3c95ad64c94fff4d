/* The smallest game host of the movie module in C: plays one movie in its
 * window through MovieC.dll, then shows the animated backgrounds of
 * client_config\permovie.ini.
 *
 *   chost MOVIE [FRAMES]
 *
 * Exit status 0 once the movie has reached its end and the backgrounds have
 * run FRAMES frames (default 50). */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <MovieC.h>

static mm_view *g_movie = NULL;

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && g_movie) {
        mm_view_draw(g_movie);   /* opens and closes the paint cycle itself, */
        ValidateRect(hwnd, NULL); /* and paints nothing once the movie is stopped */
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

/* One frame's worth of messages; 0 when the window was closed. */
static int PumpMessages(void)
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return 0;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Sleep(20);
    return 1;
}

int main(int argc, char **argv)
{
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    WNDCLASSA wc;
    RECT outer;
    HWND hwnd;
    mm_backgrounds *backgrounds;
    int frames, frame, status, open = 1;
    DWORD start, played;

    if (argc < 2) {
        fprintf(stderr, "usage: chost MOVIE [FRAMES]\n");
        return 2;
    }
    frames = argc > 2 ? atoi(argv[2]) : 50;

    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "chost";
    RegisterClassA(&wc);
    /* a client area larger than the movie's 800x600 rectangle */
    SetRect(&outer, 0, 0, 1024, 768);
    AdjustWindowRect(&outer, style, FALSE);
    hwnd = CreateWindowA("chost", "C host", style, 0, 0, outer.right - outer.left, outer.bottom - outer.top, NULL,
                         NULL, wc.hInstance, NULL);

    /* The movie: the module's own view, bound to our window. */
    g_movie = mm_module_view(); /* also gives this thread COM */
    if (!g_movie) {
        fprintf(stderr, "chost: no movie view (status %d)\n", mm_last_error());
        return 1;
    }
    mm_view_create(g_movie, hwnd);
    mm_view_set_movie(g_movie, argv[1], "intro");
    mm_view_play(g_movie);
    start = GetTickCount();
    while (open && mm_view_is_playing(g_movie)) { /* the end is learned by polling */
        InvalidateRect(hwnd, NULL, FALSE);
        open = PumpMessages();
    }
    played = GetTickCount() - start;
    mm_view_stop(g_movie); /* releases the movie; the module never does it for us */
    printf("movie: %s ended after %lu ms\n", argv[1], (unsigned long)played);

    /* The backgrounds: a set of our own, loaded, one chosen, driven per frame. */
    /* Without a list file the set is empty and shows nothing; say so. */
    if (GetFileAttributesA("client_config\\permovie.ini") == INVALID_FILE_ATTRIBUTES)
        printf("backgrounds: no client_config\\permovie.ini in the current folder, so none\n");
    backgrounds = mm_backgrounds_new();
    if (!backgrounds) {
        fprintf(stderr, "chost: no background set (status %d)\n", mm_last_error());
        return 1;
    }
    status = mm_backgrounds_create(backgrounds);
    if (status != MM_OK) /* what loaded before the error stays, for destroy */
        fprintf(stderr, "chost: loading the backgrounds stopped early (status %d)\n", status);
    mm_backgrounds_set_active(backgrounds);
    mm_backgrounds_show(backgrounds, 1);
    for (frame = 0; open && frame < frames; ++frame) {
        mm_backgrounds_run(backgrounds, (unsigned long)frame);
        mm_backgrounds_draw(backgrounds);
        open = PumpMessages();
    }
    mm_backgrounds_destroy(backgrounds); /* before freeing: freeing releases only the list */
    mm_backgrounds_free(backgrounds);
    printf("backgrounds: %d frames\n", frames);

    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return played > 0 && status == MM_OK ? 0 : 1;
}
