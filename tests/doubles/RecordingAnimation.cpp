/*
 * Appends a line to a log for each background call and frame record destruction defined here, and
 * fails the calls a test has planned to fail. The log, names, live set and plans share one State,
 * which the recording functions set and read and the cBackground members consult. Outside Windows
 * each of these members first opens an exemption, so the strings and map nodes of the bookkeeping
 * do not shift the count of an open alloc_faults::Scope.
 */
#include "RecordingAnimation.h"

#include <map>
#include <set>

#if !defined(_WIN32)
#include "AllocationFaults.h"
#define RECORDING_SCOPE alloc_faults::Exempt exempt
#else
// Allocations are only made to fail in the native tests.
#define RECORDING_SCOPE
#endif

namespace {

struct State {
    std::vector<std::string> calls;
    std::map<const void*, std::string> names;
    int nextName = 1;
    std::set<const void*> live;
    int constructorsToThrow = 0;
    std::set<std::string> throwingNames;
    std::set<std::string> failingNames;
};

State& S()
{
    static State* state = new State;  // never destroyed: backgrounds may outlive main
    return *state;
}

// An unknown address takes the next number, even when only BackgroundName asks, so asking early
// can change the numbers that later backgrounds get.
std::string NameOf(const void* p)
{
    auto it = S().names.find(p);
    if (it != S().names.end()) return it->second;
    std::string name = "bg" + std::to_string(S().nextName++);
    S().names[p] = name;
    return name;
}

std::string Quoted(const char* sz) { return sz ? "\"" + std::string(sz) + "\"" : "null"; }

void Record(std::string line) { S().calls.push_back(std::move(line)); }

}  // namespace

namespace recording {

std::vector<std::string> AnimationCalls()
{
    RECORDING_SCOPE;
    return S().calls;
}

void ClearAnimationCalls() { S().calls.clear(); }

void ResetAnimation()
{
    RECORDING_SCOPE;
    S() = State();
}

void ThrowInConstructor(int nCall) { S().constructorsToThrow = nCall; }

void ThrowInCreate(const std::string& strName)
{
    RECORDING_SCOPE;
    S().throwingNames.insert(strName);
}

void FailCreate(const std::string& strName)
{
    RECORDING_SCOPE;
    S().failingNames.insert(strName);
}

int LiveBackgrounds() { return static_cast<int>(S().live.size()); }

std::string BackgroundName(const cBackground* pBackground)
{
    RECORDING_SCOPE;
    return NameOf(pBackground);
}

}  // namespace recording

stBackgroundFrame::~stBackgroundFrame()
{
    RECORDING_SCOPE;
    Record("~stBackgroundFrame(" + Quoted(m_strText.c_str()) + ")");
}

cBackground::cBackground()
    : m_Value1(0), m_Value2(0), m_Value3(0), m_Value4(0), m_Byte1(0), m_Value5(0), m_Value6(0), m_Byte2(0)
{
    RECORDING_SCOPE;
    // Storage is reused: a new object at an old address is a new background.
    S().names.erase(this);
    const std::string name = NameOf(this);
    // Counts down to the failing call: with 2, the first constructor lowers it to 1 and succeeds,
    // the second reaches 0 and throws, and later ones pass.
    if (S().constructorsToThrow > 0 && --S().constructorsToThrow == 0) {
        Record(name + ".cBackground() throws");
        throw recording::AnimationError(name + ".cBackground()");
    }
    Record(name + ".cBackground()");
    // Comes after the possible throw: no destructor runs for an object whose constructor threw, so
    // an earlier insert would leave it counted as live.
    S().live.insert(this);
}

cBackground::~cBackground()
{
    RECORDING_SCOPE;
    // Logged before the members are destroyed, so this line precedes those of the frame records
    // still held.
    Record(NameOf(this) + ".~cBackground()");
    S().live.erase(this);
    S().names.erase(this);
}

bool cBackground::Create(const char* szName, int nValue1, int nValue2, bool bFlag)
{
    RECORDING_SCOPE;
    const std::string line = NameOf(this) + ".Create(" + Quoted(szName) + ", " + std::to_string(nValue1) + ", " +
                             std::to_string(nValue2) + ", " + (bFlag ? "true" : "false") + ")";
    const std::string name = szName ? szName : "";
    if (S().throwingNames.count(name)) {
        Record(line + " throws");
        throw recording::AnimationError(line);
    }
    Record(line);
    return S().failingNames.count(name) == 0;
}

void cBackground::Run(DWORD dwValue)
{
    RECORDING_SCOPE;
    Record(NameOf(this) + ".Run(" + std::to_string(dwValue) + ")");
}

void cBackground::Draw()
{
    RECORDING_SCOPE;
    Record(NameOf(this) + ".Draw()");
}

void cBackground::Destroy()
{
    RECORDING_SCOPE;
    Record(NameOf(this) + ".Destroy()");
}
