// A recording double of the animation library, built against Background.h the
// way another maker's library would be. Every operation of cBackground and the
// frame record's destructor append a line to a log, naming the background by
// the order in which the double first saw it ("bg1", "bg2", ...), and the test
// can make an operation fail. It does nothing else: Create loads nothing.
//
// On Windows it is a DLL named Animation.dll, put in a folder of its own
// beside copies of Movie.dll, so that Movie.dll loads it in place of ours.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "Background.h"

namespace recording {

// What the double throws when told to.
class AnimationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The calls since the last reset or clear, one line each, e.g.
// bg1.Create("sky", 1, 2, true) or ~stBackgroundFrame("frame0").
ANIMATION_API std::vector<std::string> AnimationCalls();
ANIMATION_API void ClearAnimationCalls();
// Forgets the log, the names, the live backgrounds and every planned failure.
ANIMATION_API void ResetAnimation();

// The nth constructor call from now (1: the next) throws AnimationError.
ANIMATION_API void ThrowInConstructor(int nCall);
// Create throws AnimationError, or returns false, for backgrounds of this name.
ANIMATION_API void ThrowInCreate(const std::string& strName);
ANIMATION_API void FailCreate(const std::string& strName);

// Backgrounds that the double's constructor made and its destructor has not
// yet destroyed.
ANIMATION_API int LiveBackgrounds();
// The name the log uses for a background.
ANIMATION_API std::string BackgroundName(const cBackground* pBackground);

}  // namespace recording
