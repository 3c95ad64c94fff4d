/*
 * MovieC.dll: the movie module for hosts of any compiler or language.
 *
 * Movie.dll's interface is C++ classes, usable only from a host built with our
 * exact compiler and C++ runtime. This library keeps those objects on its own
 * side and hands out opaque handles, so C, C# (P/Invoke), Python (ctypes),
 * Delphi or a host made with another C++ compiler can play movies and drive
 * background sets. Every function is plain C with the __cdecl convention and
 * is exported by the name given here, undecorated.
 *
 * Each function does what the C++ operation of the same name does (see
 * host-guide.md), through the same virtual calls. Truth values are int: any
 * value but 0 passed in counts as true, and what comes back is 0 or 1.
 * No exception leaves this library: each is caught and becomes a status
 * (MM_E_...), returned where the function returns one and always kept for
 * mm_last_error(); a function that meets one leaves the object as the C++
 * operation left it. A null handle does nothing and answers 0, or
 * MM_E_NULLHANDLE where a status is returned.
 *
 * Calling order for a movie, as in C++:
 *   view = mm_module_view();  mm_view_create(view, hwnd);
 *   mm_view_set_movie(view, "movies\\intro.avi", "intro");  mm_view_play(view);
 *   on each WM_PAINT: mm_view_draw(view); ValidateRect(hwnd, NULL);
 *   each frame: poll mm_view_is_playing(view) until it answers 0;
 *   then mm_view_stop(view). */
#ifndef MOVIEC_H
#define MOVIEC_H

#if defined(_WIN32)
#define MOVIEC_CALL __cdecl
#if defined(MOVIEC_EXPORTS)
#define MOVIEC_API __declspec(dllexport)
#else
#define MOVIEC_API __declspec(dllimport)
#endif
#else
/* The native build of the module, against its own small platform layer. */
#define MOVIEC_CALL
#define MOVIEC_API
#endif

/* The window handle is the one type of windows.h named here. It is declared
 * as windows.h declares it, without windows.h, so that a host gets none of
 * its macros from this header and may include windows.h before or after it:
 * under STRICT (windows.h's default) a pointer to the incomplete struct
 * HWND__, which windows.h completes; with NO_STRICT a plain void pointer.
 * Once windows.h has declared it, its declaration stands, as C before C11
 * allows no second typedef of a name. */
#if !defined(_WINDEF_)
#if defined(_WIN32) && defined(NO_STRICT) && !defined(STRICT)
typedef void *HWND;
#else
struct HWND__;
typedef struct HWND__ *HWND;
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the package this header belongs to; mm_version() says the
 * same of the DLL at run time. MM_VERSION_NUMBER grows with each release:
 * major * 10000 + minor * 100 + patch. */
#define MM_VERSION_MAJOR 0
#define MM_VERSION_MINOR 1
#define MM_VERSION_PATCH 0
#define MM_VERSION_NUMBER (MM_VERSION_MAJOR * 10000 + MM_VERSION_MINOR * 100 + MM_VERSION_PATCH)

/* Status of a call: what mm_last_error() answers, and what
 * mm_backgrounds_create returns. The values never change; mm_status_text
 * says each in words. */
#define MM_OK 0
#define MM_E_NULLHANDLE (-1)  /* the handle was NULL: nothing was done */
#define MM_E_OUTOFMEMORY (-2) /* an allocation failed */
#define MM_E_LENGTH (-3)      /* a text or list would exceed its largest length */
#define MM_E_ANIMATION (-4)   /* the animation library raised an error of its own */
#define MM_E_EXCEPTION (-5)   /* any other error raised inside the module */
#define MM_E_NOTOWNED (-6)    /* mm_view_free of the module's view: refused */

typedef struct mm_view mm_view;
typedef struct mm_backgrounds mm_backgrounds;

/* The movie view ------------------------------------------------------------
 * Use a view from the thread that got or made it; the movie's objects live in
 * that thread's COM apartment, which the first call gives it. */

/* The module's own view (GetcMovieView), the same on every call; NULL where
 * C++ would throw. Never free it. It is destroyed when Movie.dll unloads,
 * with MovieC.dll unless the host holds Movie.dll too: mm_view_stop it first,
 * and unload on the thread that first called this. */
MOVIEC_API mm_view *MOVIEC_CALL mm_module_view(void);
/* A view of the host's own; NULL if out of memory. */
MOVIEC_API mm_view *MOVIEC_CALL mm_view_new(void);
/* Only for views from mm_view_new, after mm_view_stop (the destructor
 * releases no movie). The module's view is refused with MM_E_NOTOWNED. */
MOVIEC_API void MOVIEC_CALL mm_view_free(mm_view *view);
/* 1 (0 for a NULL handle). */
MOVIEC_API int MOVIEC_CALL mm_view_create(mm_view *view, HWND window);
/* The path in the ANSI code page, up to 254 characters; name may be NULL. */
MOVIEC_API void MOVIEC_CALL mm_view_set_movie(mm_view *view, const char *path, const char *name);
MOVIEC_API void MOVIEC_CALL mm_view_play(mm_view *view);
MOVIEC_API void MOVIEC_CALL mm_view_stop(mm_view *view);
MOVIEC_API void MOVIEC_CALL mm_view_destroy(mm_view *view);
/* Call it in place of BeginPaint/EndPaint while handling WM_PAINT. */
MOVIEC_API void MOVIEC_CALL mm_view_draw(mm_view *view);
MOVIEC_API int MOVIEC_CALL mm_view_is_playing(mm_view *view);
MOVIEC_API void MOVIEC_CALL mm_view_show(mm_view *view, int show);
MOVIEC_API int MOVIEC_CALL mm_view_is_show(mm_view *view);
MOVIEC_API void MOVIEC_CALL mm_view_loop(mm_view *view, int loop);
MOVIEC_API int MOVIEC_CALL mm_view_is_loop(mm_view *view);

/* The background set ---------------------------------------------------------
 * One thread at a time per set. */

/* NULL if out of memory. */
MOVIEC_API mm_backgrounds *MOVIEC_CALL mm_backgrounds_new(void);
/* Destroy first, as in C++: freeing releases the list, not the backgrounds. */
MOVIEC_API void MOVIEC_CALL mm_backgrounds_free(mm_backgrounds *set);
/* MM_OK, or an MM_E_ code where C++ would throw; the backgrounds loaded
 * before the error stay in the set, for mm_backgrounds_destroy. */
MOVIEC_API int MOVIEC_CALL mm_backgrounds_create(mm_backgrounds *set);
MOVIEC_API void MOVIEC_CALL mm_backgrounds_destroy(mm_backgrounds *set);
/* Chooses with msvcrt.dll's rand: only a host on that C runtime seeds it. */
MOVIEC_API void MOVIEC_CALL mm_backgrounds_set_active(mm_backgrounds *set);
MOVIEC_API void MOVIEC_CALL mm_backgrounds_show(mm_backgrounds *set, int show);
MOVIEC_API int MOVIEC_CALL mm_backgrounds_is_show(mm_backgrounds *set);
/* value is 32 bits, as unsigned long is on Windows (a C# uint). */
MOVIEC_API void MOVIEC_CALL mm_backgrounds_run(mm_backgrounds *set, unsigned long value);
MOVIEC_API void MOVIEC_CALL mm_backgrounds_draw(mm_backgrounds *set);
MOVIEC_API void MOVIEC_CALL mm_backgrounds_end(mm_backgrounds *set, int end);
MOVIEC_API int MOVIEC_CALL mm_backgrounds_is_end(mm_backgrounds *set);

/* The status of this thread's last call of this library (MM_OK at first);
 * each thread has its own. Changes nothing. */
MOVIEC_API int MOVIEC_CALL mm_last_error(void);
/* A plain sentence for a status, e.g. for MM_E_NULLHANDLE "The handle was
 * NULL: nothing was done."; one of its own for a number that is no status.
 * A static string, never freed. Changes nothing, mm_last_error() included. */
MOVIEC_API const char *MOVIEC_CALL mm_status_text(int status);
/* The version of the package, e.g. "0.1.0"; a static string, never freed. */
MOVIEC_API const char *MOVIEC_CALL mm_version(void);

#ifdef __cplusplus
}
#endif

#endif /* MOVIEC_H */
