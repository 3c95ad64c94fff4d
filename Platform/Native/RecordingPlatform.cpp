/*
 * Stands in for COM, the filter graph, the video renderer and the paint calls by writing what the
 * caller does to a log and returning plausible results. A free function or interface method builds
 * its line of text, and Platform::Answer records it and looks up whether a test has set another
 * status for that exact text. Objects come from CoCreateInstance, which needs a successful
 * CoInitialize first; the interfaces handed out are members of one FakeObject and share its count.
 * The single Platform owns these objects and keeps them after their last release, so a late call
 * is logged as an error instead of touching freed memory. Reset frees them and makes earlier
 * interface pointers invalid.
 */
#include "RecordingPlatform.h"

#include <cstdio>

// Identifiers of the native build: our own values, distinct from each other,
// with the names of the platform's.
#define RECORDING_GUID(name, n) \
    const GUID name = {0x52430000u + (n), 0x6d6f, 0x7669, {'r', 'e', 'c', 'o', 'r', 'd', 'e', 'r'}}

// The number is added to the first field, so this one starts with 0x52430001 and the next with
// 0x52430002. A new identifier needs an unused number, as the other fields are the same
// throughout.
RECORDING_GUID(IID_IUnknown, 1);
RECORDING_GUID(CLSID_FilterGraph, 2);
RECORDING_GUID(CLSID_VideoMixingRenderer, 3);
RECORDING_GUID(IID_IGraphBuilder, 4);
RECORDING_GUID(IID_IBaseFilter, 5);
RECORDING_GUID(IID_IMediaControl, 6);
RECORDING_GUID(IID_IMediaEventEx, 7);
RECORDING_GUID(IID_IMediaSeeking, 8);
RECORDING_GUID(IID_IMediaPosition, 9);
RECORDING_GUID(IID_IBasicAudio, 10);
RECORDING_GUID(IID_IVMRFilterConfig, 11);
RECORDING_GUID(IID_IVMRWindowlessControl, 12);

namespace recording {

namespace {

// Points at the identifier instead of copying it, so the table does not depend on the values at
// the time it is built.
struct NamedGuid {
    const GUID* guid;
    const char* name;
};

// GuidText searches this table. An identifier left out of it is logged as digits, and the texts
// that tests pass to SetResult have to match that form.
const NamedGuid kGuidNames[] = {
    {&IID_IUnknown, "IID_IUnknown"},
    {&CLSID_FilterGraph, "CLSID_FilterGraph"},
    {&CLSID_VideoMixingRenderer, "CLSID_VideoMixingRenderer"},
    {&IID_IGraphBuilder, "IID_IGraphBuilder"},
    {&IID_IBaseFilter, "IID_IBaseFilter"},
    {&IID_IMediaControl, "IID_IMediaControl"},
    {&IID_IMediaEventEx, "IID_IMediaEventEx"},
    {&IID_IMediaSeeking, "IID_IMediaSeeking"},
    {&IID_IMediaPosition, "IID_IMediaPosition"},
    {&IID_IBasicAudio, "IID_IBasicAudio"},
    {&IID_IVMRFilterConfig, "IID_IVMRFilterConfig"},
    {&IID_IVMRWindowlessControl, "IID_IVMRWindowlessControl"},
};

// Turns wide text into quoted UTF-8 for the log. The quotes keep an empty string, written as "",
// apart from a null pointer, written as null without quotes.
std::string Narrow(LPCWSTR text)
{
    if (!text) return "null";
    std::string out = "\"";
    for (; *text; ++text) {
        const auto c = static_cast<char32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes, the upper bits first: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
            // 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes with 4, 6 and 6 bits: U+20AC becomes 0xE2 0x82 0xAC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes, reached only where wchar_t is wider than 16 bits: U+1F600 becomes 0xF0
            // 0x9F 0x98 0x80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out + "\"";
}

std::string RectText(const RECT* rect)
{
    // Null is a legal argument for the rectangles of SetVideoPosition, so it gets a text of its
    // own instead of being read.
    if (!rect) return "null";
    return "{" + std::to_string(rect->left) + ", " + std::to_string(rect->top) + ", " + std::to_string(rect->right) +
           ", " + std::to_string(rect->bottom) + "}";
}

std::string ContextText(DWORD context)
{
    switch (context) {
    case CLSCTX_INPROC_SERVER: return "CLSCTX_INPROC_SERVER";
    case CLSCTX_INPROC: return "CLSCTX_INPROC";
    default: return std::to_string(context);
    }
}

}  // namespace

std::string HandleText(const void* handle)
{
    if (!handle) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

std::string GuidText(const GUID& guid)
{
    for (const NamedGuid& known : kGuidNames)
        if (*known.guid == guid) return known.name;
    char text[48];
    // Only the first three fields are written, for example {52430063-6d6f-7669}; the last eight
    // bytes are left out of the text.
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x}", static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3);
    return text;
}

// One COM object of the recording platform. Its interfaces are facets that
// share its reference count and name the interface in every line they write.
class FakeObject {
public:
    explicit FakeObject(std::string name) : name_(std::move(name)) {}
    // Virtual because Platform deletes graphs and renderers through FakeObject pointers.
    virtual ~FakeObject() = default;

    const std::string& Name() const { return name_; }
    ULONG References() const { return references_; }
    bool HasEnded() const { return ended_; }

    // Hands out the facet for riid with a reference, or null.
    virtual IUnknown* Facet(REFIID riid) = 0;

    HRESULT QueryInterface(const char* via, REFIID riid, void** ppv)
    {
        // The line is built and answered before ppv is checked, so a call with a null pointer
        // still shows in the log.
        const std::string call = Line(via, "QueryInterface(" + GuidText(riid) + ")");
        const HRESULT hr = Platform::Get().Answer(call, S_OK);
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An injected failure leaves here with the out pointer already null and the count
        // unchanged, so the caller has nothing to release.
        if (FAILED(hr)) return hr;
        IUnknown* facet = Facet(riid);
        if (!facet) return E_NOINTERFACE;
        // Counted directly and not through AddRef, so a successful query leaves one line in the
        // log, not two.
        ++references_;
        *ppv = facet;
        return hr;
    }

    ULONG AddRef(const char* via)
    {
        Platform::Get().Record(Line(via, "AddRef()"));
        return ++references_;
    }

    ULONG Release(const char* via)
    {
        // Recorded before the count drops, so the release that ends the object is logged as a
        // normal call and only later ones are marked as errors.
        Platform::Get().Record(Line(via, "Release()"));
        return Drop();
    }

    // A reference taken or given up inside the platform, not by the module.
    void Keep() { ++references_; }
    ULONG Drop()
    {
        // The count is unsigned, and going below zero would wrap to a huge value and make the
        // object look alive. The extra release is reported and the count stays at 0.
        if (references_ == 0) {
            Platform::Get().Record("ERROR: " + name_ + " released once too often");
            return 0;
        }
        if (--references_ == 0) {
            // Set before OnEnd runs, so the object already counts as ended while it gives up what
            // it holds. The object itself is not deleted here; Platform does that later.
            ended_ = true;
            OnEnd();
        }
        return references_;
    }

    // The line a call through interface `via` writes; a call on an object that
    // has ended is written as an error.
    std::string Line(const char* via, const std::string& call) const
    {
        std::string line = name_ + "." + via + "::" + call;
        // The prefix has to come first, because Record copies a line to the error list only if it
        // begins with ERROR. It also changes the text used for the lookup, so a result set for the
        // plain line no longer applies once the object has ended.
        if (ended_) line = "ERROR: call on ended object: " + line;
        return line;
    }

protected:
    virtual void OnEnd() {}

private:
    std::string name_;
    // Starts at 1 for whoever creates the object; CoCreateInstance passes that reference on
    // without another AddRef.
    ULONG references_ = 1;
    bool ended_ = false;
};

namespace {

// Implements the three IUnknown methods once for any interface by forwarding them to the owning
// object with the interface's name. A reference taken through one facet may therefore be released
// through another.
template <class Interface>
class FacetOf : public Interface {
public:
    // Only the reference and the pointer are stored, so it is fine that the owner is still being
    // constructed at this point. The name has to outlive the facet; string literals do.
    FacetOf(FakeObject& owner, const char* name) : owner_(owner), name_(name) {}
    virtual ~FacetOf() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return owner_.QueryInterface(name_, riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(name_); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(name_); }

protected:
    HRESULT Answer(const std::string& call, HRESULT normal = S_OK)
    {
        return Platform::Get().Answer(owner_.Line(name_, call), normal);
    }

    FakeObject& owner_;
    const char* name_;
};

// The Video Mixing Renderer.
class FakeRenderer : public FakeObject {
public:
    explicit FakeRenderer(std::string name) : FakeObject(std::move(name)) {}

    IUnknown* Facet(REFIID riid) override
    {
        // IUnknown is answered with the same facet whichever interface is asked, which keeps the
        // COM rule that equal IUnknown pointers mean the same object.
        if (riid == IID_IUnknown || riid == IID_IBaseFilter) return &filter_;
        if (riid == IID_IVMRFilterConfig) return &config_;
        if (riid == IID_IVMRWindowlessControl) return &windowless_;
        return nullptr;
    }

    IBaseFilter* Filter() { return &filter_; }

private:
    class FilterFacet final : public FacetOf<IBaseFilter> {
    public:
        using FacetOf::FacetOf;
    };

    class Config final : public FacetOf<IVMRFilterConfig> {
    public:
        using FacetOf::FacetOf;
        HRESULT STDMETHODCALLTYPE SetRenderingMode(DWORD mode) override
        {
            // The mode is logged as a decimal number, so VMRMode_Windowless appears as
            // SetRenderingMode(2).
            return Answer("SetRenderingMode(" + std::to_string(mode) + ")");
        }
    };

    class Windowless final : public FacetOf<IVMRWindowlessControl> {
    public:
        using FacetOf::FacetOf;
        HRESULT STDMETHODCALLTYPE SetVideoPosition(const RECT* source, const RECT* destination) override
        {
            return Answer("SetVideoPosition(" + RectText(source) + ", " + RectText(destination) + ")");
        }
        HRESULT STDMETHODCALLTYPE RepaintVideo(HWND window, HDC dc) override
        {
            return Answer("RepaintVideo(" + HandleText(window) + ", " + HandleText(dc) + ")");
        }
        HRESULT STDMETHODCALLTYPE SetVideoClippingWindow(HWND window) override
        {
            return Answer("SetVideoClippingWindow(" + HandleText(window) + ")");
        }
        HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF colour) override
        {
            return Answer("SetBorderColor(" + std::to_string(colour) + ")");
        }
    };

    FilterFacet filter_{*this, "IBaseFilter"};
    Config config_{*this, "IVMRFilterConfig"};
    Windowless windowless_{*this, "IVMRWindowlessControl"};
};

// The filter graph with the interfaces the module asks of it.
class FakeGraph : public FakeObject {
public:
    explicit FakeGraph(std::string name) : FakeObject(std::move(name)) {}

    IUnknown* Facet(REFIID riid) override
    {
        if (riid == IID_IUnknown || riid == IID_IGraphBuilder) return &builder_;
        if (riid == IID_IMediaControl) return &control_;
        if (riid == IID_IMediaEventEx) return &events_;
        if (riid == IID_IMediaSeeking) return &seeking_;
        if (riid == IID_IMediaPosition) return &position_;
        if (riid == IID_IBasicAudio) return &audio_;
        return nullptr;
    }

private:
    // The graph's end releases the filters it holds, as the platform's does.
    void OnEnd() override
    {
        // Gives back the references AddFilter took. With vmr1 created (1), added (2) and released
        // by the module (1), this brings it to 0 and ends it too. Drop writes no line for that, as
        // the module made no such call.
        for (FakeObject* filter : filters_) filter->Drop();
        filters_.clear();
    }

    class Builder final : public FacetOf<IGraphBuilder> {
    public:
        // Keeps the graph under its own type as well, since the base class knows it only as a
        // FakeObject without a filter list.
        Builder(FakeGraph& graph, const char* name) : FacetOf(graph, name), graph_(graph) {}
        HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) override;
        HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playList) override
        {
            return Answer("RenderFile(" + Narrow(file) + ", " + Narrow(playList) + ")");
        }

    private:
        FakeGraph& graph_;
    };

    class Control final : public FacetOf<IMediaControl> {
    public:
        using FacetOf::FacetOf;
        HRESULT STDMETHODCALLTYPE Run() override { return Answer("Run()"); }
    };

    class Position final : public FacetOf<IMediaPosition> {
    public:
        using FacetOf::FacetOf;
        HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* length) override
        {
            const HRESULT hr = Answer("get_Duration()");
            // The value is written only on success, so after an injected failure the caller's
            // variable keeps what it held before.
            if (SUCCEEDED(hr) && length) *length = Platform::Get().duration;
            return hr;
        }
        HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* time) override
        {
            const HRESULT hr = Answer("get_CurrentPosition()");
            if (SUCCEEDED(hr) && time) *time = Platform::Get().currentPosition;
            return hr;
        }
    };

    class Events final : public FacetOf<IMediaEventEx> {
    public:
        using FacetOf::FacetOf;
    };
    class Seeking final : public FacetOf<IMediaSeeking> {
    public:
        using FacetOf::FacetOf;
    };
    class Audio final : public FacetOf<IBasicAudio> {
    public:
        using FacetOf::FacetOf;
    };

    Builder builder_{*this, "IGraphBuilder"};
    Control control_{*this, "IMediaControl"};
    Events events_{*this, "IMediaEventEx"};
    Seeking seeking_{*this, "IMediaSeeking"};
    Position position_{*this, "IMediaPosition"};
    Audio audio_{*this, "IBasicAudio"};
    // Holds one reference per entry; a filter added twice is listed twice and dropped twice.
    std::vector<FakeObject*> filters_;

    friend class Builder;
};

HRESULT FakeGraph::Builder::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    FakeObject* owner = Platform::Get().OwnerOf(filter);
    // A known filter is logged by name, as in AddFilter(vmr1, "Video"), which stays the same
    // between runs; a foreign pointer is logged as its address.
    const HRESULT hr = Answer("AddFilter(" + (owner ? owner->Name() : HandleText(filter)) + ", " + Narrow(name) + ")");
    // A refused filter is not kept, so an injected failure leaves its count as it was.
    if (SUCCEEDED(hr) && owner) {
        owner->Keep();
        graph_.filters_.push_back(owner);
    }
    return hr;
}

}  // namespace

// Platform ----------------------------------------------------------------

Platform& Platform::Get()
{
    // Created on first use, so it is ready whichever source file calls it first.
    static Platform platform;
    return platform;
}

Platform::~Platform()
{
    // Deletes ended and live objects alike. Their destructors do not touch each other, so a graph
    // and its filters may go in either order.
    for (FakeObject* object : objects_) delete object;
}

void Platform::Reset()
{
    calls_.clear();
    errors_.clear();
    results_.clear();
    // Clearing the counters makes names start again at graph1 and vmr1, so expected logs do not
    // depend on what ran before.
    counters_.clear();
    for (FakeObject* object : objects_) delete object;
    objects_.clear();
    currentPosition = 0.0;
    duration = 0.0;
    comDepth_ = 0;
    paintCount_ = 0;
}

// The text has to equal the logged line character for character, object name included. Setting the
// same text again replaces the earlier result, and it stays in force until Reset.
void Platform::SetResult(const std::string& call, HRESULT result) { results_[call] = result; }

void Platform::SetPosition(double position, double length)
{
    currentPosition = position;
    duration = length;
}

HRESULT Platform::Answer(const std::string& call, HRESULT normal)
{
    // Logged before the lookup, so calls answered with an injected status appear in the log as
    // well.
    Record(call);
    const auto found = results_.find(call);
    return found == results_.end() ? normal : found->second;
}

// A kind seen for the first time starts from a zero counter, so "graph" gives graph1, then graph2,
// while "vmr" counts on its own.
std::string Platform::NewName(const std::string& kind) { return kind + std::to_string(++counters_[kind]); }

// From here on Platform owns the object and deletes it in Reset or at exit.
void Platform::Adopt(FakeObject* object) { objects_.push_back(object); }

FakeObject* Platform::OwnerOf(const IUnknown* facet) const
{
    // Needed for more than speed: a graph answers null for IID_IBaseFilter, so without this check
    // a null filter would match the first graph in the list.
    if (!facet) return nullptr;
    for (FakeObject* object : objects_)
        if (object->Facet(IID_IBaseFilter) == facet) return object;
    return nullptr;
}

std::vector<std::string> Platform::LiveObjects() const
{
    std::vector<std::string> live;
    // Goes through the objects in order of creation, so the result can be compared with a fixed
    // list.
    for (const FakeObject* object : objects_)
        if (!object->HasEnded())
            live.push_back(object->Name() + " (" + std::to_string(object->References()) + " references)");
    return live;
}

ULONG Platform::References(const std::string& name) const
{
    for (const FakeObject* object : objects_)
        if (object->Name() == name) return object->References();
    return 0;
}

}  // namespace recording

// The platform calls ---------------------------------------------------------

using recording::Platform;

HRESULT CoInitialize(LPVOID reserved)
{
    Platform& p = Platform::Get();
    // The depth before this call picks the normal answer: the first call gets S_OK, a second one
    // S_FALSE.
    const HRESULT hr = p.Answer("CoInitialize(" + recording::HandleText(reserved) + ")", p.comDepth_ ? S_FALSE : S_OK);
    // S_FALSE counts as success and raises the depth too, so two calls need two CoUninitialize
    // calls. An injected failure such as RPC_E_CHANGED_MODE leaves it alone.
    if (SUCCEEDED(hr)) ++p.comDepth_;
    return hr;
}

void CoUninitialize()
{
    Platform& p = Platform::Get();
    p.Record("CoUninitialize()");
    // Reports the unmatched call and keeps the depth at 0, so that a later CoInitialize still
    // starts from a correct count.
    if (p.comDepth_ == 0)
        p.Record("ERROR: CoUninitialize without CoInitialize");
    else
        --p.comDepth_;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* ppv)
{
    Platform& p = Platform::Get();
    const std::string call = "CoCreateInstance(" + recording::GuidText(clsid) + ", " + recording::HandleText(outer) +
                             ", " + recording::ContextText(context) + ", " + recording::GuidText(riid) + ")";
    HRESULT hr = p.Answer(call, S_OK);
    // The checks run in a fixed order: a null ppv wins over an injected failure, and that wins
    // over the missing CoInitialize. No object is made and no name used up until they have passed.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (FAILED(hr)) return hr;
    if (p.comDepth_ == 0) return CO_E_NOTINITIALIZED;

    recording::FakeObject* object = nullptr;
    if (clsid == CLSID_FilterGraph)
        object = new recording::FakeGraph(p.NewName("graph"));
    else if (clsid == CLSID_VideoMixingRenderer)
        object = new recording::FakeRenderer(p.NewName("vmr"));
    else
        return REGDB_E_CLASSNOTREG;
    // Adopted before the interface is looked up, so the object has an owner even if the next step
    // fails.
    p.Adopt(object);

    IUnknown* facet = object->Facet(riid);
    if (!facet) {
        // Gives up the first reference, so the object ends and does not show up in LiveObjects.
        // Its number is spent, though: after a failed graph1 the next graph is graph2.
        object->Drop();
        return E_NOINTERFACE;
    }
    *ppv = facet;  // the object's first reference is the caller's
    return hr;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    Platform& p = Platform::Get();
    p.Record("BeginPaint(" + recording::HandleText(window) + ")");
    // a device context of its own for every paint cycle
    HDC dc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0xDC00 + ++p.paintCount_));
    // The device context is returned even without a PAINTSTRUCT. With one, the other fields are
    // zeroed and hdc is set to the same handle, 0xDC01 for the first cycle after Reset.
    if (paint) {
        *paint = PAINTSTRUCT{};
        paint->hdc = dc;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    // Logs the device context found in the structure, so a test can see whether the caller passed
    // back what BeginPaint filled in.
    Platform::Get().Record("EndPaint(" + recording::HandleText(window) + ", " +
                           recording::HandleText(paint ? paint->hdc : nullptr) + ")");
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    Platform::Get().Record("SetRect(" + std::to_string(left) + ", " + std::to_string(top) + ", " +
                           std::to_string(right) + ", " + std::to_string(bottom) + ")");
    // Checked after recording, so a call with a null rectangle is logged too and then returns
    // FALSE without writing.
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
