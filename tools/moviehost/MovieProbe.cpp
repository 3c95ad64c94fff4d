/*
 * Asks DirectShow two separate things: whether a movie file can be rendered, and what an existing
 * filter graph holds. ProbeMovie renders the file in a graph that it makes and releases again, and
 * keeps the HRESULT with the words StatusText finds for it. InspectGraph walks the filters of the
 * graph it is given and, inside each, the pins; it gathers flags per filter and judges the filter
 * once its pins are seen. References and memory that COM hands out on the way are owned here and
 * given back through Held, Release or FreeMediaType.
 */
#include "MovieProbe.h"

#include <dshow.h>
#include <errors.h>

#include <mmsystem.h>

#include <cstdio>
#include <vector>

#include "Held.h"
#include "Text.h"

namespace moviehost {

namespace {

// The results a movie file most often meets, in the words of someone who made
// the file rather than of the platform's programmers.
struct KnownStatus {
    HRESULT hr;
    const char* words;
};

// Matched on the whole HRESULT, so Win32 errors stand in their wrapped form: file not found is 2
// and becomes 0x80070002. The VFW_S_ entries are successes, listed because ProbeMovie wants words
// for every result but S_OK.
const KnownStatus kKnownStatus[] = {
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "the file does not exist"},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "the folder does not exist"},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "the file cannot be opened: access denied"},
    {VFW_E_CANNOT_RENDER, "no filters can play it: not a movie, or a format the platform cannot decode"},
    {VFW_E_UNSUPPORTED_STREAM, "its format is not supported"},
    {VFW_E_INVALID_FILE_FORMAT, "the file is damaged or not of the format its name says"},
    {VFW_E_UNKNOWN_FILE_TYPE, "the file type is not known to the platform"},
    {VFW_E_CANNOT_LOAD_SOURCE_FILTER, "the platform has no reader for this file"},
    {VFW_E_FILE_TOO_SHORT, "the file ends too early: it is cut off"},
    {VFW_E_NOT_FOUND, "something the file needs was not found"},
    {VFW_S_PARTIAL_RENDER, "some of its streams cannot be played"},
    {VFW_S_AUDIO_NOT_RENDERED, "its sound cannot be played"},
    {VFW_S_VIDEO_NOT_RENDERED, "its video cannot be played"},
    {CO_E_NOTINITIALIZED, "COM is not initialised on this thread"},
};

}  // namespace

std::string StatusText(HRESULT hr)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
    for (const KnownStatus& known : kKnownStatus)
        if (known.hr == hr) return std::string(known.words) + " (" + number + ")";

    // the wide calls: the platform's words may hold characters of any language,
    // and the ANSI ones would hand them over in the code page, not UTF-8
    wchar_t text[512] = L"";
    // No arguments are passed, so inserts such as %1 in a system message must be left as they
    // stand; without that flag the call would look for values to fill them.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  static_cast<DWORD>(hr), 0, text, 512, nullptr);
    if (length == 0) length = AMGetErrorTextW(hr, text, 512);
    std::string words = Utf8(std::wstring(text, length));
    if (words.rfind("Error:", 0) == 0) words.clear();  // a number dressed as text says nothing more
    // System messages usually end in a full stop and a line break; both go, so that "Some
    // words.\r\n" becomes "Some words (0x...)" on one line.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.'))
        words.pop_back();
    if (words.empty()) return number;
    return words + " (" + number + ")";
}

ProbeResult ProbeMovie(const std::wstring& path)
{
    ProbeResult result;
    IGraphBuilder* graph = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph));
    if (FAILED(hr) || !graph) {
        result.renderResult = hr;
        result.why = "no filter graph: " + StatusText(hr);
        return result;
    }

    hr = graph->RenderFile(path.c_str(), nullptr);
    result.renderResult = hr;
    // A partial success sets both fields: with VFW_S_AUDIO_NOT_RENDERED, rendered is true and why
    // still says that the sound cannot be played.
    result.rendered = SUCCEEDED(hr);
    if (hr != S_OK) result.why = StatusText(hr);  // also a success with a warning

    graph->Release();
    return result;
}

// Frees what the structure points to, not the structure itself: one that was allocated by COM
// still needs its own CoTaskMemFree afterwards. The fields are cleared so that a second call finds
// nothing left to free.
void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    if (mt.cbFormat) CoTaskMemFree(mt.pbFormat);
    if (mt.pUnk) mt.pUnk->Release();
    mt.cbFormat = 0;
    mt.pbFormat = nullptr;
    mt.pUnk = nullptr;
}

bool SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b) return false;
    // One COM object may give a different pointer for each interface, so comparing a and b
    // directly proves nothing; only the pointer got by asking for IUnknown is the same each time.
    Held<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.vout());
    b->QueryInterface(IID_IUnknown, ub.vout());
    // Two failed queries would leave two nulls, which must not count as equal.
    return ua.p && ua.p == ub.p;
}

namespace {

struct PinType {
    GUID major = GUID_NULL, sub = GUID_NULL;
};

// The type a pin carries: of its connection when it has one, else the first
// it offers.
PinType TypeOf(IPin* pin)
{
    PinType type;
    AM_MEDIA_TYPE mt = {};
    // Fails on a pin without a connection, which leads to the offered types below. A pin that
    // yields neither keeps GUID_NULL and so matches no media type.
    if (SUCCEEDED(pin->ConnectionMediaType(&mt))) {
        type = {mt.majortype, mt.subtype};
        FreeMediaType(mt);
        return type;
    }
    Held<IEnumMediaTypes> types;
    if (SUCCEEDED(pin->EnumMediaTypes(types.out())) && types.p) {
        AM_MEDIA_TYPE* first = nullptr;
        if (types.p->Next(1, &first, nullptr) == S_OK && first) {
            // The GUIDs are copied out first; then the contents and the structure are freed
            // separately, since the enumerator allocated both.
            type = {first->majortype, first->subtype};
            FreeMediaType(*first);
            CoTaskMemFree(first);
        }
    }
    return type;
}

// Sound a renderer plays as it is: what a decoder gives, or a file's own PCM.
bool DecodedSound(const PinType& type)
{
    return type.major == MEDIATYPE_Audio && (type.sub == MEDIASUBTYPE_PCM || type.sub == MEDIASUBTYPE_IEEE_FLOAT);
}

std::string FilterName(IBaseFilter* filter)
{
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info))) return "a filter without a name";
    // QueryFilterInfo adds a reference to the graph it reports; kept, it would hold the graph
    // alive.
    if (info.pGraph) info.pGraph->Release();
    return Utf8(info.achName);
}

}  // namespace

GraphFacts InspectGraph(IGraphBuilder* graph, IVMRWindowlessControl* windowless)
{
    GraphFacts facts;
    if (!graph) return facts;
    Held<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.out())) || !filters.p) return facts;
    IBaseFilter* filter = nullptr;
    // One compressed stream among the left-over sound pins is enough to set this: a PCM pin and a
    // compressed one together make leftOverSoundDecoded false.
    bool leftOverCompressed = false;
    while (filters.p->Next(1, &filter, nullptr) == S_OK) {
        Held<IBaseFilter> held;
        // Takes over the reference Next handed out, so that the continue below needs no Release of
        // its own.
        held.p = filter;
        // The control is another interface of the renderer filter, hence the comparison by
        // identity. With a null control this is false for every filter.
        const bool isModulesRenderer = SameObject(filter, windowless);
        facts.filters.push_back(FilterName(filter));
        facts.hasWindowless = facts.hasWindowless || isModulesRenderer;

        bool hasOutput = false, videoIn = false, audioIn = false, anyInConnected = false;
        Held<IEnumPins> pins;
        // The filter's name is already listed by now, even when its pins cannot be read.
        if (FAILED(filter->EnumPins(pins.out())) || !pins.p) continue;
        IPin* pin = nullptr;
        while (pins.p->Next(1, &pin, nullptr) == S_OK) {
            Held<IPin> heldPin;
            heldPin.p = pin;
            PIN_DIRECTION direction;
            if (FAILED(pin->QueryDirection(&direction))) continue;
            Held<IPin> peer;
            const bool connected = SUCCEEDED(pin->ConnectedTo(peer.out())) && peer.p;
            const PinType type = TypeOf(pin);
            const GUID major = type.major;
            facts.hasVideoPin = facts.hasVideoPin || major == MEDIATYPE_Video;
            if (direction == PINDIR_OUTPUT) {
                hasOutput = true;
                if (!connected && major == MEDIATYPE_Video) facts.videoLeftOver = true;
                if (!connected && major == MEDIATYPE_Audio) {
                    facts.audioLeftOver = true;
                    leftOverCompressed = leftOverCompressed || !DecodedSound(type);
                }
            } else if (connected) {
                // Input pins count only when connected: a renderer that merely could take sound or
                // video is not reported as playing any.
                anyInConnected = true;
                videoIn = videoIn || major == MEDIATYPE_Video;
                audioIn = audioIn || major == MEDIATYPE_Audio;
            }
        }
        if (isModulesRenderer) facts.windowlessConnected = anyInConnected;
        // A filter that takes video and has no output pin is where the stream ends, so it is a
        // renderer; a decoder has an output and is passed over. The pins come in no promised
        // order, so this has to wait until all were seen.
        if (!hasOutput && videoIn && !isModulesRenderer) facts.otherVideoRenderers.push_back(FilterName(filter));
        if (!hasOutput && audioIn) {
            facts.hasAudioRenderer = true;
            ++facts.soundRenderers;  // Wine gives each sound track a DirectSound renderer of its own
        }
    }
    facts.leftOverSoundDecoded = facts.audioLeftOver && !leftOverCompressed;
    // Only a renderer that has a stream knows the movie's size: Wine 10's
    // windowless renderer reads through a null pointer when asked unconnected.
    if (windowless && facts.windowlessConnected) {
        LONG w = 0, h = 0, aw = 0, ah = 0;
        if (SUCCEEDED(windowless->GetNativeVideoSize(&w, &h, &aw, &ah))) {
            facts.videoWidth = w;
            facts.videoHeight = h;
        }
    }
    return facts;
}

unsigned SoundDevices() { return waveOutGetNumDevs(); }

std::string WineVersion()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (!ntdll) return {};
    using Version = const char*(__cdecl*)();
    // Wine's ntdll exports this function and that of Windows does not, so a missing export gives
    // the empty string.
    const auto get = reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    return get ? get() : "";
}

}  // namespace moviehost
