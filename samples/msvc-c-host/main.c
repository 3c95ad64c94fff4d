/* The C sample host for the MSVC ABI: plays one movie in its window through
 * MovieC.dll, then shows the animated backgrounds of
 * client_config\permovie.ini, as samples/c-host does.
 *
 *   msvcchost MOVIE [FRAMES]
 *
 * Exit status 0 once the movie has reached its end and the backgrounds have
 * run FRAMES frames (default 50).
 *
 * It calls only kernel32, user32 and MovieC: built without Microsoft's C
 * runtime (MSVC_HOST_OWN_ENTRY), it has its own entry point, reads its
 * arguments from GetCommandLineA and writes with WriteFile. Built with Visual
 * Studio, main() is the entry and the same code runs. */
#include <windows.h>

#include <MovieC.h>

static mm_view *g_movie = NULL;

static void Print(const char *text)
{
    DWORD written, length = 0;
    while (text[length]) ++length;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, NULL);
}

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && g_movie) {
        mm_view_draw(g_movie);    /* opens and closes the paint cycle itself, */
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

static int Run(const char *movie, int frames)
{
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    char line[400];
    WNDCLASSA wc;
    RECT outer;
    HWND hwnd;
    mm_backgrounds *backgrounds;
    int frame, status, open = 1;
    DWORD start, played;

    wc.style = 0;
    wc.lpfnWndProc = WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hIcon = NULL;
    wc.hCursor = NULL;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOWTEXT); /* black, without gdi32 */
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "msvcchost";
    RegisterClassA(&wc);
    /* a client area larger than the movie's 800x600 rectangle */
    SetRect(&outer, 0, 0, 1024, 768);
    AdjustWindowRect(&outer, style, FALSE);
    hwnd = CreateWindowExA(0, "msvcchost", "MSVC C host", style, 0, 0, outer.right - outer.left,
                           outer.bottom - outer.top, NULL, NULL, wc.hInstance, NULL);

    g_movie = mm_module_view(); /* also gives this thread COM */
    if (!g_movie) {
        wsprintfA(line, "msvcchost: no movie view (%s)\r\n", mm_status_text(mm_last_error()));
        Print(line);
        return 1;
    }
    mm_view_create(g_movie, hwnd);
    mm_view_set_movie(g_movie, movie, "intro");
    mm_view_play(g_movie);
    start = GetTickCount();
    while (open && mm_view_is_playing(g_movie)) { /* the end is learned by polling */
        InvalidateRect(hwnd, NULL, FALSE);
        open = PumpMessages();
    }
    played = GetTickCount() - start;
    mm_view_stop(g_movie); /* releases the movie; the module never does it for us */
    wsprintfA(line, "movie: %.300s ended after %lu ms\r\n", movie, (unsigned long)played);
    Print(line);

    /* Without a list file the set is empty and shows nothing; say so. */
    if (GetFileAttributesA("client_config\\permovie.ini") == INVALID_FILE_ATTRIBUTES)
        Print("backgrounds: no client_config\\permovie.ini in the current folder, so none\r\n");
    backgrounds = mm_backgrounds_new();
    if (!backgrounds) {
        wsprintfA(line, "msvcchost: no background set (%s)\r\n", mm_status_text(mm_last_error()));
        Print(line);
        return 1;
    }
    status = mm_backgrounds_create(backgrounds);
    if (status != MM_OK) { /* what loaded before the error stays, for destroy */
        wsprintfA(line, "msvcchost: loading the backgrounds stopped early: %s\r\n", mm_status_text(status));
        Print(line);
    }
    mm_backgrounds_set_active(backgrounds);
    mm_backgrounds_show(backgrounds, 1);
    for (frame = 0; open && frame < frames; ++frame) {
        mm_backgrounds_run(backgrounds, (unsigned long)frame);
        mm_backgrounds_draw(backgrounds);
        open = PumpMessages();
    }
    mm_backgrounds_destroy(backgrounds); /* before freeing: freeing releases only the list */
    mm_backgrounds_free(backgrounds);
    wsprintfA(line, "backgrounds: %d frames\r\n", frames);
    Print(line);

    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return played > 0 && status == MM_OK ? 0 : 1;
}

static int Number(const char *text)
{
    int value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return value;
}

#if defined(MSVC_HOST_OWN_ENTRY)
/* The next argument of a command line: white space ends it outside double
 * quotes, which are dropped. Returns where the next one begins. */
static const char *NextArgument(const char *from, char *to, int room)
{
    int quoted = 0, length = 0;
    while (*from == ' ' || *from == '\t') ++from;
    for (; *from && (quoted || (*from != ' ' && *from != '\t')); ++from) {
        if (*from == '"') {
            quoted = !quoted;
        } else if (length + 1 < room) {
            to[length++] = *from;
        }
    }
    to[length] = '\0';
    return from;
}

void __cdecl HostEntry(void)
{
    static char movie[300], count[16];
    const char *rest = NextArgument(GetCommandLineA(), movie, sizeof movie); /* the program */
    rest = NextArgument(rest, movie, sizeof movie);
    NextArgument(rest, count, sizeof count);
    if (!movie[0]) {
        Print("usage: msvcchost MOVIE [FRAMES]\r\n");
        ExitProcess(2);
    }
    ExitProcess((UINT)Run(movie, count[0] ? Number(count) : 50));
}
#else
int main(int argc, char **argv)
{
    if (argc < 2) {
        Print("usage: msvcchost MOVIE [FRAMES]\r\n");
        return 2;
    }
    return Run(argv[1], argc > 2 ? Number(argv[2]) : 50);
}
#endif
