/* MovieC.h as a C89 program sees it: compiled as C89 with every pedantic
 * warning an error, and linked by its undecorated C names. */
#include "MovieC.h"

#include "MovieCFromC.h"

int MovieCCallsFromC(void)
{
    int wrong = 0;
    mm_view *view = mm_view_new();
    mm_backgrounds *set = mm_backgrounds_new();
    if (!view || !set) return -1;

    if (mm_view_create(view, (HWND)0) != 1) ++wrong;
    mm_view_loop(view, 1);
    if (mm_view_is_loop(view) != 1) ++wrong;
    mm_view_show(view, 1);
    if (mm_view_is_show(view) != 1 || mm_last_error() != MM_OK) ++wrong;
    mm_view_stop(view);
    if (mm_view_is_show(view) != 0) ++wrong;
    mm_view_free(view);

    if (mm_backgrounds_create(set) != MM_OK) ++wrong;
    mm_backgrounds_end(set, 0);
    if (mm_backgrounds_is_end(set) != 0) ++wrong;
    mm_backgrounds_destroy(set);
    mm_backgrounds_free(set);

    mm_view_draw((mm_view *)0);
    if (mm_last_error() != MM_E_NULLHANDLE) ++wrong;
    if (mm_backgrounds_create((mm_backgrounds *)0) != MM_E_NULLHANDLE) ++wrong;
    if (!mm_version() || !mm_version()[0]) ++wrong;
    return wrong;
}
