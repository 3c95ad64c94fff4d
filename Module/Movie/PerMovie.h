// The background set: loads one animated background per entry of the
// background list file, client_config\permovie.ini, picks one of them at
// random and hands the host's per-frame Run and Draw to it while the set is
// shown.
//
// The backgrounds belong to the set from Create to Destroy; neither the
// constructor nor the destructor loads or releases them, so call Destroy
// before destroying a set that holds backgrounds. Copies share the
// backgrounds: of a set and its copies, exactly one gets Destroy.
#pragma once

#include <vector>

#include "ModuleExports.h"
#include "PlatformTypes.h"

class cBackground;

class MOVIE_API cPerMovie {
public:
    cPerMovie();
    // Copy the flags, the active background and the list of pointers: the
    // backgrounds themselves are shared, not copied.
    cPerMovie(const cPerMovie& other);
    cPerMovie& operator=(const cPerMovie& other);
    // Frees the list only; the backgrounds are Destroy's.
    virtual ~cPerMovie();

    // Appends one background per entry of the list file, in file order, also
    // when backgrounds are loaded already. True, also without a file.
    virtual bool Create();
    // Destroys and frees every background; none is active afterwards.
    virtual void Destroy();
    // Forwarded to the active background while IsShow() is true.
    virtual void Run(DWORD dwValue);
    virtual void Draw();
    // Makes the background at rand() modulo their number the active one; none
    // without backgrounds. The generator is left to the host to seed.
    virtual void SetActive();
    virtual void Show(bool bShow);
    virtual bool IsShow();
    // Kept for the host; the set itself never reads it.
    virtual void End(bool bEnd);
    virtual bool IsEnd();

protected:
    bool m_bShow;
    bool m_bEnd;
    std::vector<cBackground*> m_vecBackground;
    cBackground* m_pActive;
};
