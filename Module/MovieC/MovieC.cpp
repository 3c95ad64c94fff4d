// The C interface: each function turns a handle back into the module's object,
// makes the one virtual call of the C++ operation, and keeps what happened as
// this thread's status. The handles are the objects' own addresses, so a view
// or set that is really of a class derived in C++ behaves as that class.
#include "MovieC.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include "MovieView.h"
#include "PerMovie.h"

#if !defined(MOVIEC_VERSION)
#error "MOVIEC_VERSION: the build gives the package version"
#endif

namespace {

// Per thread, as errno is: two threads driving their own views must not read
// each other's outcome.
thread_local int t_lastError = MM_OK;

// The module's view as mm_module_view handed it out, so that mm_view_free can
// refuse it without asking Movie.dll (which would construct it).
std::atomic<const void*> g_moduleView{nullptr};

// Where an exception came from decides its status beyond the standard
// library's own: the set raises nothing itself and reads its file without
// exceptions, so anything else met in a set's operation is the animation
// library's.
enum class Source { View, Backgrounds };

cMovieView* ViewOf(mm_view* view) { return reinterpret_cast<cMovieView*>(view); }
cPerMovie* SetOf(mm_backgrounds* set) { return reinterpret_cast<cPerMovie*>(set); }

int StatusOfCurrentException(Source source)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return MM_E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return MM_E_LENGTH;
    } catch (...) {
        return source == Source::Backgrounds ? MM_E_ANIMATION : MM_E_EXCEPTION;
    }
}

// Runs `operation` on a handle that is not null; answers `none` for a null
// handle or an exception, and sets the thread's status either way.
template <class Result, class Handle, class Operation>
Result Call(Source source, Handle* handle, Result none, Operation operation)
{
    if (!handle) {
        t_lastError = MM_E_NULLHANDLE;
        return none;
    }
    try {
        Result result = operation();
        t_lastError = MM_OK;
        return result;
    } catch (...) {
        t_lastError = StatusOfCurrentException(source);
        return none;
    }
}

template <class Handle, class Operation>
void CallVoid(Source source, Handle* handle, Operation operation)
{
    Call(source, handle, 0, [&] {
        operation();
        return 0;
    });
}

// An object made on our side: NULL and the status when construction throws.
template <class Handle, class Object>
Handle* Make(Source source)
{
    try {
        Handle* handle = reinterpret_cast<Handle*>(new Object);
        t_lastError = MM_OK;
        return handle;
    } catch (...) {
        t_lastError = StatusOfCurrentException(source);
        return nullptr;
    }
}

int Truth(bool value) { return value ? 1 : 0; }

}  // namespace

extern "C" {

mm_view* MOVIEC_CALL mm_module_view(void)
{
    try {
        cMovieView* view = GetcMovieView();
        g_moduleView.store(view);
        t_lastError = MM_OK;
        return reinterpret_cast<mm_view*>(view);
    } catch (...) {
        t_lastError = StatusOfCurrentException(Source::View);
        return nullptr;
    }
}

mm_view* MOVIEC_CALL mm_view_new(void) { return Make<mm_view, cMovieView>(Source::View); }

void MOVIEC_CALL mm_view_free(mm_view* view)
{
    if (view && view == g_moduleView.load()) {
        t_lastError = MM_E_NOTOWNED;
        return;
    }
    // The destructor is virtual: a view of a derived class is destroyed whole.
    CallVoid(Source::View, view, [&] { delete ViewOf(view); });
}

int MOVIEC_CALL mm_view_create(mm_view* view, HWND window)
{
    return Call(Source::View, view, 0, [&] { return Truth(ViewOf(view)->Create(window)); });
}

void MOVIEC_CALL mm_view_set_movie(mm_view* view, const char* path, const char* name)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->SetMovie(path, name); });
}

void MOVIEC_CALL mm_view_play(mm_view* view)
{
    // Both flags of Play have no effect; C hosts are spared them.
    CallVoid(Source::View, view, [&] { ViewOf(view)->Play(false, false); });
}

void MOVIEC_CALL mm_view_stop(mm_view* view)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->Stop(); });
}

void MOVIEC_CALL mm_view_destroy(mm_view* view)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->Destroy(); });
}

void MOVIEC_CALL mm_view_draw(mm_view* view)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->Draw(); });
}

int MOVIEC_CALL mm_view_is_playing(mm_view* view)
{
    return Call(Source::View, view, 0, [&] { return Truth(ViewOf(view)->IsPlaying()); });
}

void MOVIEC_CALL mm_view_show(mm_view* view, int show)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->Show(show != 0); });
}

int MOVIEC_CALL mm_view_is_show(mm_view* view)
{
    return Call(Source::View, view, 0, [&] { return Truth(ViewOf(view)->IsShow()); });
}

void MOVIEC_CALL mm_view_loop(mm_view* view, int loop)
{
    CallVoid(Source::View, view, [&] { ViewOf(view)->Loop(loop != 0); });
}

int MOVIEC_CALL mm_view_is_loop(mm_view* view)
{
    return Call(Source::View, view, 0, [&] { return Truth(ViewOf(view)->IsLoop()); });
}

mm_backgrounds* MOVIEC_CALL mm_backgrounds_new(void)
{
    return Make<mm_backgrounds, cPerMovie>(Source::Backgrounds);
}

void MOVIEC_CALL mm_backgrounds_free(mm_backgrounds* set)
{
    CallVoid(Source::Backgrounds, set, [&] { delete SetOf(set); });
}

int MOVIEC_CALL mm_backgrounds_create(mm_backgrounds* set)
{
    // Create answers true whatever happens; what C can tell is whether it ran
    // to its end.
    Call(Source::Backgrounds, set, 0, [&] { return Truth(SetOf(set)->Create()); });
    return t_lastError;
}

void MOVIEC_CALL mm_backgrounds_destroy(mm_backgrounds* set)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->Destroy(); });
}

void MOVIEC_CALL mm_backgrounds_set_active(mm_backgrounds* set)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->SetActive(); });
}

void MOVIEC_CALL mm_backgrounds_show(mm_backgrounds* set, int show)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->Show(show != 0); });
}

int MOVIEC_CALL mm_backgrounds_is_show(mm_backgrounds* set)
{
    return Call(Source::Backgrounds, set, 0, [&] { return Truth(SetOf(set)->IsShow()); });
}

void MOVIEC_CALL mm_backgrounds_run(mm_backgrounds* set, unsigned long value)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->Run(static_cast<DWORD>(value)); });
}

void MOVIEC_CALL mm_backgrounds_draw(mm_backgrounds* set)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->Draw(); });
}

void MOVIEC_CALL mm_backgrounds_end(mm_backgrounds* set, int end)
{
    CallVoid(Source::Backgrounds, set, [&] { SetOf(set)->End(end != 0); });
}

int MOVIEC_CALL mm_backgrounds_is_end(mm_backgrounds* set)
{
    return Call(Source::Backgrounds, set, 0, [&] { return Truth(SetOf(set)->IsEnd()); });
}

int MOVIEC_CALL mm_last_error(void) { return t_lastError; }

const char* MOVIEC_CALL mm_status_text(int status)
{
    switch (status) {
    case MM_OK:
        return "The call succeeded.";
    case MM_E_NULLHANDLE:
        return "The handle was NULL: nothing was done.";
    case MM_E_OUTOFMEMORY:
        return "The module ran out of memory.";
    case MM_E_LENGTH:
        return "A text or list would have grown beyond its largest length.";
    case MM_E_ANIMATION:
        return "The animation library raised an error of its own.";
    case MM_E_EXCEPTION:
        return "The module met an error it did not expect.";
    case MM_E_NOTOWNED:
        return "The module's own view cannot be freed: it was left as it was.";
    default:
        return "This number is not a status of MovieC.dll.";
    }
}

const char* MOVIEC_CALL mm_version(void)
{
    t_lastError = MM_OK;
    return MOVIEC_VERSION;
}

}  // extern "C"
