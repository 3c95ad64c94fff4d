// The native build's platform: every call of NativePlatform.h is written to a
// log as one line of text, and any call that returns a status can be told,
// by that same line, to answer with another status.
//
//   recording::Platform& p = recording::Platform::Get();
//   p.Reset();
//   p.SetResult("vmr1.IBaseFilter::QueryInterface(IID_IVMRFilterConfig)", E_NOINTERFACE);
//   ... exercise the module ...
//   EXPECT_EQ(p.Calls(), expected);
//   EXPECT_TRUE(p.LiveObjects().empty());
//
// Objects are named by kind and number in order of creation ("graph1",
// "vmr1", "graph2", ...), interfaces by the platform's names. Lines look like
//   CoCreateInstance(CLSID_FilterGraph, null, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)
//   graph1.IGraphBuilder::RenderFile("movie.avi", null)
//   vmr1.IVMRWindowlessControl::SetVideoPosition(null, {0, 0, 800, 600})
//   graph1.IMediaPosition::Release()
//   BeginPaint(0x1234)
// Window and device context handles are written in hexadecimal, null as "null".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NativePlatform.h"

namespace recording {

class FakeObject;

class Platform {
public:
    static Platform& Get();

    // Forgets the log, the answers and the positions, and frees every object
    // still alive (so that one test's leak does not spill into the next).
    void Reset();

    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    // Every later call written as `call` answers `result` (a failure also
    // leaves the call's out values as the platform would: null pointers).
    void SetResult(const std::string& call, HRESULT result);

    // What IMediaPosition answers, for every graph.
    void SetPosition(double currentPosition, double duration);

    // Misuse the platform noticed (a call on an object that has ended, a
    // release too many, CoUninitialize without CoInitialize), kept apart from
    // the log so that clearing the log does not hide it.
    const std::vector<std::string>& Errors() const { return errors_; }

    // Objects that still hold references, as "graph1 (2 references)".
    std::vector<std::string> LiveObjects() const;
    // References of one object by name; 0 once it has ended or never existed.
    ULONG References(const std::string& object) const;
    // Whether CoInitialize has been balanced by CoUninitialize.
    int ComDepth() const { return comDepth_; }

    // Used by the implementation --------------------------------------
    void Record(const std::string& call)
    {
        calls_.push_back(call);
        if (call.rfind("ERROR", 0) == 0) errors_.push_back(call);
    }
    // Records the call, then returns what it answers: the injected result or `normal`.
    HRESULT Answer(const std::string& call, HRESULT normal);
    std::string NewName(const std::string& kind);
    void Adopt(FakeObject* object);
    // The object of the recording platform that a filter belongs to, or null.
    FakeObject* OwnerOf(const IUnknown* filter) const;
    double currentPosition = 0.0;
    double duration = 0.0;
    int comDepth_ = 0;
    unsigned paintCount_ = 0;

private:
    Platform() = default;
    ~Platform();
    std::vector<std::string> calls_;
    std::vector<std::string> errors_;
    std::map<std::string, HRESULT> results_;
    std::map<std::string, unsigned> counters_;
    std::vector<FakeObject*> objects_;
};

// Text of a handle as the log writes it.
std::string HandleText(const void* handle);
// Text of a GUID the platform knows by name, or its digits.
std::string GuidText(const GUID& guid);

}  // namespace recording
