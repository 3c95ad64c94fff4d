#include <cstdlib>
#include <new>

#include "MovieView.h"

namespace {

// The module's movie view lives in the library's static storage but is only
// constructed on the first call: loading the library must not touch COM.
alignas(cMovieView) unsigned char g_moduleViewStorage[sizeof(cMovieView)];
bool g_moduleViewConstructed = false;

cMovieView* ModuleView() { return std::launder(reinterpret_cast<cMovieView*>(g_moduleViewStorage)); }

// Runs from the library's exit list when it is unloaded, on the unloading thread.
void DestroyModuleView() { ModuleView()->~cMovieView(); }

}  // namespace

cMovieView* GetcMovieView()
{
    if (!g_moduleViewConstructed) {
        g_moduleViewConstructed = true;
        try {
            new (g_moduleViewStorage) cMovieView();
        } catch (...) {
            g_moduleViewConstructed = false;
            throw;
        }
        std::atexit(DestroyModuleView);
    }
    return ModuleView();
}
