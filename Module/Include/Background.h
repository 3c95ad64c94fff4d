// The animated backgrounds of the animation library: cBackground and its frame
// records, stBackgroundFrame.
//
// One declaration for two libraries. The animation library builds the
// backgrounds (ANIMATION_API members); the movie module allocates the storage
// of every background it loads, so it knows the whole class, and it offers the
// plain member-wise copies of both classes (MOVIE_API members). The attributes
// sit on the members, not on the classes, because each class belongs to both
// libraries. Another maker's animation library built against this header can
// stand in beside Movie.dll as long as it defines the ANIMATION_API members the
// module calls: all but the record constructor, which is the library's own.
#pragma once

#include <string>
#include <vector>

#include "ModuleExports.h"
#include "PlatformTypes.h"

struct stBackgroundFrame {
    // 0 and an empty text.
    MOVIE_API stBackgroundFrame();
    // The value, then a text of its own equal to the source's.
    MOVIE_API stBackgroundFrame(const stBackgroundFrame& other);
    // The value, then the text; returns the target.
    MOVIE_API stBackgroundFrame& operator=(const stBackgroundFrame& other);
    ANIMATION_API ~stBackgroundFrame();

    // The animation library's own way of making a record (nValue and an empty
    // text): it cannot use the module's constructors, since the module is the
    // library that imports from it. The module never calls this one.
    ANIMATION_API explicit stBackgroundFrame(int nValue);

    int m_Value;
    std::string m_strText;
};

class cBackground {
public:
    ANIMATION_API cBackground();
    // Member by member in declaration order. A copy that runs out of memory
    // leaves nothing behind: the records made so far are destroyed and the
    // failure goes on to the caller.
    MOVIE_API cBackground(const cBackground& other);
    // Member by member in declaration order, without rollback: if a member
    // cannot be assigned, those before it keep their new values.
    MOVIE_API cBackground& operator=(const cBackground& other);
    ANIMATION_API ~cBackground();

    // Loads the animation named szName. The result says whether it could be
    // loaded; a background that could not be loaded may still be run, drawn
    // and destroyed.
    ANIMATION_API bool Create(const char* szName, int nValue1, int nValue2, bool bFlag);
    // Advances the animation to the given value.
    ANIMATION_API void Run(DWORD dwValue);
    ANIMATION_API void Draw();
    // Releases what Create built; the destructor releases the rest.
    ANIMATION_API void Destroy();

    // What the members hold is the animation library's business; the module
    // only copies them.
    int m_Value1;
    int m_Value2;
    std::vector<stBackgroundFrame> m_vecFrame;
    std::string m_strText;
    int m_Value3;
    DWORD m_Value4;
    BYTE m_Byte1;
    int m_Value5;
    int m_Value6;
    BYTE m_Byte2;
};
