// Import/export attributes of the three libraries. Each library's own build
// defines its *_EXPORTS; every other library and every host, built against the
// same headers, sees the members as imported.
#pragma once

#if defined(_WIN32)
#define MODULE_DLL_EXPORT __declspec(dllexport)
#define MODULE_DLL_IMPORT __declspec(dllimport)
#else
#define MODULE_DLL_EXPORT __attribute__((visibility("default")))
#define MODULE_DLL_IMPORT __attribute__((visibility("default")))
#endif

#if defined(MOVIE_EXPORTS)
#define MOVIE_API MODULE_DLL_EXPORT
#else
#define MOVIE_API MODULE_DLL_IMPORT
#endif

#if defined(FRAMEWORK_EXPORTS)
#define FRAMEWORK_API MODULE_DLL_EXPORT
#else
#define FRAMEWORK_API MODULE_DLL_IMPORT
#endif

#if defined(ANIMATION_EXPORTS)
#define ANIMATION_API MODULE_DLL_EXPORT
#else
#define ANIMATION_API MODULE_DLL_IMPORT
#endif
