#include "CheckCommand.h"

#include <dshow.h>
#include <errors.h>

#include <algorithm>
#include <cmath>

#include "Container.h"
#include "MovieProbe.h"
#include "MovieView.h"
#include "Screenshot.h"
#include "Text.h"

namespace moviehost {

const char kPlays[] = "plays";
const char kPartial[] = "partial";
const char kDoesNotPlay[] = "does not play";
const RECT kVideoRect = {0, 0, 800, 600};

namespace {

// What the module longest reads of a path: 256 wide characters of room, of
// which the framework's conversion fills 254 and the terminator.
constexpr size_t kModulePathChars = 254;

// Below this share of the rectangle a player sees a gap; above it, the
// rounding of a stretched picture's edge.
constexpr double kFullCoverage = 0.99;

// The movie view's members, read without a reference of our own: a derived
// class may name the protected members, and the pointers to them then work on
// the module's own view.
struct ViewFields : cMovieView {
    static constexpr IMediaPosition* cMovieView::*kPosition = &ViewFields::m_pMediaPosition;
    static constexpr IGraphBuilder* cMovieView::*kGraph = &ViewFields::m_pGraphBuilder;
    static constexpr IVMRWindowlessControl* cMovieView::*kWindowless = &ViewFields::m_pWindowlessControl;
};

bool ReadTimes(cMovieView* view, double& position, double& length)
{
    IMediaPosition* p = view->*ViewFields::kPosition;
    if (!p) return false;
    return SUCCEEDED(p->get_CurrentPosition(&position)) && SUCCEEDED(p->get_Duration(&length));
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", '" : "'") + items[i] + "'";
    return out;
}

bool CannotDecode(HRESULT hr)
{
    return hr == VFW_E_CANNOT_RENDER || hr == VFW_E_UNSUPPORTED_STREAM || hr == VFW_E_NO_ACCEPTABLE_TYPES ||
           hr == VFW_E_CANNOT_CONNECT || hr == VFW_E_UNKNOWN_FILE_TYPE || hr == VFW_E_CANNOT_LOAD_SOURCE_FILTER ||
           hr == VFW_E_INVALID_FILE_FORMAT;
}

void DoesNotPlay(CheckResult& r, const std::string& why)
{
    r.verdict = kDoesNotPlay;
    r.reasons.push_back(why);
}

// The checks a path fails before any platform call: the module would not
// open the file the person means.
bool PathFails(CheckResult& r, const AnsiPath& ansi)
{
    if (!ansi.lost.empty()) {
        DoesNotPlay(r, Format("the name cannot be written in the ANSI code page %s: %s %s lost, so the module "
                              "would look for \"%s\"",
                              ansi.codePageName.c_str(), Quoted(ansi.lost).c_str(),
                              ansi.lost.size() == 1 ? "is" : "are", ansi.ansi.c_str()));
        return true;
    }
    if (ansi.wideLength > kModulePathChars) {
        DoesNotPlay(r, Format("the path is %u characters long; the module reads only the first %u of them, so it "
                              "would look for \"%s\"",
                              static_cast<unsigned>(ansi.wideLength), static_cast<unsigned>(kModulePathChars), ansi.ansi.substr(0, kModulePathChars).c_str()));
        return true;
    }
    const std::wstring wide = Wide(r.file);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND)
            DoesNotPlay(r, "the folder it names does not exist");
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME)
            DoesNotPlay(r, "the file does not exist");
        else
            DoesNotPlay(r, "the file cannot be read: " + StatusText(HRESULT_FROM_WIN32(error)));
        return true;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DoesNotPlay(r, "it is a folder, not a movie file");
        return true;
    }
    if (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0) {
        DoesNotPlay(r, "the file is empty (0 bytes)");
        return true;
    }
    return false;
}

// What the file's own header says, read a few bytes at a time.
ContainerFacts ReadContainerFile(const std::string& file)
{
    HANDLE h = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ContainerFacts();
    LARGE_INTEGER size;
    ContainerFacts facts;
    if (GetFileSizeEx(h, &size))
        facts = ReadContainer(static_cast<uint64_t>(size.QuadPart), [h](uint64_t offset, unsigned char* out, size_t n) -> size_t {
            LARGE_INTEGER at;
            at.QuadPart = static_cast<LONGLONG>(offset);
            DWORD read = 0;
            if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !ReadFile(h, out, static_cast<DWORD>(n), &read, nullptr))
                return 0;
            return read;
        });
    CloseHandle(h);
    return facts;
}

// When frames are looked at, once the first picture has reached the screen
// (`first`, seconds after Play): spread over the length for a full check, the
// first frames for a quick one.
std::vector<double> SampleTimes(const CheckResult& r, bool quick, double first)
{
    std::vector<double> times;
    const double settle = first + 0.1;  // the first frame may still be on its way to the screen
    if (quick) {
        for (double t : {0.0, 0.1, 0.2, 0.3}) times.push_back(settle + t);
        return times;
    }
    const double length = r.hasLength ? r.length : 4.0;
    for (int k = 0; k < 4; ++k) times.push_back(std::max(settle + 0.05 * k, length * (2 * k + 1) / 8.0));
    return times;
}

// How long the first picture may take before the frames are looked at all the same.
constexpr double kFirstPictureWait = 3.0;

class Progress {
public:
    Progress(const CheckSettings& s) : settings_(s), onConsole_(s.progressOnErr ? ErrIsConsole() : OutIsConsole()) {}
    void Show(double elapsed, double position, double length)
    {
        if (!settings_.progress) return;
        const std::string of = settings_.count > 1 ? Format(" (file %d of %d)", settings_.index, settings_.count) : "";
        if (onConsole_) {
            Write(Format("\r  playing:    %s / %s%s   ", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
            shown_ = true;
        } else if (last_ < 0 || elapsed - last_ >= 1.0) {
            last_ = elapsed;
            Write(Format("  playing:    %s / %s%s\n", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
        }
    }
    ~Progress()
    {
        if (shown_) Write("\r                                                            \r");
    }

private:
    void Write(const std::string& text) { settings_.progressOnErr ? Err(text) : Out(text); }
    const CheckSettings& settings_;
    const bool onConsole_;
    bool shown_ = false;
    double last_ = -1.0;
};

// The renderer leaves its last frame on the window: paint it black again, or
// the next file would be judged by this one's picture. Painted directly: the
// window's paint handler belongs to the movie view's Draw.
void PaintBlack(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    GdiFlush();
}

}  // namespace

bool Pump(HWND window, DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!IsWindow(window)) return false;
        Sleep(5);
    } while (GetTickCount() - start < ms);
    return true;
}

CheckResult CheckMovie(HWND window, cMovieView* view, const std::string& file, const CheckSettings& settings)
{
    CheckResult r;
    r.file = file;
    const AnsiPath ansi = ToAnsiPath(file);
    if (PathFails(r, ansi)) return r;
    const ContainerFacts container = ReadContainerFile(file);

    // Exactly what a game host does, with the path as the game passes it.
    PaintBlack(window);
    Pump(window, 30);
    view->Create(window);
    view->SetMovie(ansi.ansi.c_str(), BaseName(ansi.ansi).c_str());
    const GraphFacts graph = InspectGraph(view->*ViewFields::kGraph, view->*ViewFields::kWindowless);
    const bool playingBeforePlay = view->IsPlaying();
    double position = 0.0, length = 0.0;
    if (ReadTimes(view, position, length) && length > 0.0) {
        r.hasLength = true;
        r.length = length;
    }

    const bool videoToModule = graph.windowlessConnected;
    const bool videoElsewhere = !graph.otherVideoRenderers.empty();
    if (!videoToModule && !videoElsewhere) {
        // The module keeps no status result: a graph of our own gives the
        // platform's words for what went wrong.
        view->Stop();
        const ProbeResult probe = ProbeMovie(Wide(file));
        r.details.push_back("rendered:   no: " + (probe.why.empty() ? std::string("no video reached a renderer") : probe.why));
        std::string why = probe.rendered ? "its video reaches no renderer" : probe.why;
        if (graph.videoLeftOver || CannotDecode(probe.renderResult)) {
            why = Format("no filter of the platform can play it: it is not a movie, or there is no decoder for its "
                         "format (0x%08lX)",
                         static_cast<unsigned long>(probe.renderResult));
            const std::string wine = WineVersion();
            if (!wine.empty()) why += "; this is Wine " + wine + "'s DirectShow, and Windows may differ";
        }
        // a file cut short is no matter of decoders
        const std::string cut = CutOffWords(container);
        if (!cut.empty()) why = cut;
        DoesNotPlay(r, why);
        return r;
    }
    std::string rendered = "rendered:   yes";
    if (graph.audioLeftOver) rendered += ", but its sound reaches no renderer";
    if (graph.videoLeftOver) rendered += graph.audioLeftOver ? ", nor does a video stream" : ", but a video stream reaches no renderer";
    r.details.push_back(rendered);
    if (r.hasLength) r.details.push_back("length:     " + Seconds(r.length));
    if (container.hasDeclaredLength && (!r.hasLength || std::fabs(container.declaredLength - r.length) >= 0.005))
        r.details.push_back("declared:   " + Seconds(container.declaredLength) + " in the file's own header");
    if (graph.videoWidth > 0) r.details.push_back(Format("size:       %ldx%ld", graph.videoWidth, graph.videoHeight));

    std::vector<std::string> partial;
    if (videoElsewhere && !videoToModule)
        partial.push_back("the video went to another renderer (" + Quoted(graph.otherVideoRenderers) +
                          ") in a window of its own, not to the module's windowless renderer: the host's window "
                          "would stay black while another window shows the movie");
    else if (videoElsewhere)
        r.warnings.push_back("another video renderer is in the graph as well: " + Quoted(graph.otherVideoRenderers));
    if (videoToModule && graph.videoLeftOver)
        r.warnings.push_back("the file has another video stream that reaches no renderer");

    if (graph.audioLeftOver) {
        if (SoundDevices() == 0)
            r.warnings.push_back("this machine has no sound device, so the sound was not rendered");
        else
            partial.push_back("the sound stream of this file cannot be decoded: it plays without sound");
    }

    // Play it, painting on every pass as a game's frames do, and look at the
    // screen at the sample times.
    view->Play(false, false);
    RECT clientRect;
    GetClientRect(window, &clientRect);
    std::vector<double> samples;
    const double timeout =
        settings.timeout > 0 ? settings.timeout : r.hasLength ? r.length * 1.5 + 5.0 : 15.0;
    Frame firstPicture;  // as first seen, perhaps still on its way to the screen
    double coverageSum = 0.0, coverageMax = 0.0;
    bool outside = false, windowGone = false, ended = false;
    size_t next = 0;
    const DWORD start = GetTickCount();
    double elapsed = 0.0;
    {
        Progress progress(settings);
        while (true) {
            InvalidateRect(window, nullptr, FALSE);  // a paint request, as a game's frame makes
            if (!Pump(window, 20)) {
                windowGone = true;
                break;
            }
            elapsed = (GetTickCount() - start) / 1000.0;
            if (samples.empty()) {
                Frame now;
                now.at = elapsed;
                const bool seen = CaptureClient(window, now.client) && Coverage(now.client, kVideoRect, nullptr) > 0.0;
                if (seen) firstPicture = std::move(now);
                if (seen || elapsed > kFirstPictureWait) samples = SampleTimes(r, settings.quick, elapsed);
            }
            if (next < samples.size() && elapsed >= samples[next]) {
                ++next;
                Frame frame;
                frame.at = elapsed;
                if (CaptureClient(window, frame.client)) {
                    Picture image;
                    const bool hasImage = CurrentImage(view->*ViewFields::kWindowless, image);
                    const double c = Coverage(frame.client, kVideoRect, hasImage ? &image : nullptr);
                    coverageSum += c;
                    coverageMax = std::max(coverageMax, c);
                    outside = outside || DrawnOutside(frame.client, kVideoRect);
                    r.frames.push_back(std::move(frame));
                }
            }
            if (ReadTimes(view, position, length)) progress.Show(elapsed, position, length);
            if (!view->IsPlaying()) {
                elapsed = (GetTickCount() - start) / 1000.0;  // the end as read, not as of this pass's start
                ended = true;
                break;
            }
            if (settings.quick && !samples.empty() && next >= samples.size()) break;
            if (elapsed > timeout) break;
        }
    }

    if (windowGone)
        r.details.push_back("end:        window closed after " + Seconds(elapsed));
    else if (!playingBeforePlay)
        r.details.push_back("end:        the module never read it as playing (IsPlaying false at once)");
    else if (ended) {
        r.hasEnd = true;
        r.end = elapsed;
        r.details.push_back("end:        reached " + Seconds(elapsed) + " after Play");
    } else if (settings.quick)
        r.details.push_back("end:        not checked (--quick)");
    else
        r.details.push_back("end:        not reached within " + Seconds(timeout) + " (IsPlaying still true)");

    if (r.frames.empty() && firstPicture.client.width > 0) {
        // a movie shorter than the time to the first sample: its first picture is all there is
        const double c = Coverage(firstPicture.client, kVideoRect, nullptr);
        coverageSum = coverageMax = c;
        outside = DrawnOutside(firstPicture.client, kVideoRect);
        r.frames.push_back(std::move(firstPicture));
    }
    if (!r.frames.empty()) {
        r.hasCoverage = true;
        r.coverage = coverageSum / r.frames.size();
        r.details.push_back(Format("picture:    covers %.0f%% of the 800x600 rectangle, %s outside it",
                                   std::floor(r.coverage * 100 + 0.5), outside ? "something drawn" : "nothing"));
    } else {
        r.details.push_back("picture:    none looked at: playback ended at once");
    }

    view->Stop();
    PaintBlack(window);

    // The verdict.
    if (!playingBeforePlay) {
        DoesNotPlay(r, "the module never read it as playing: IsPlaying was false before Play");
        return r;
    }
    if (!r.hasCoverage && ended && videoToModule) {
        DoesNotPlay(r, "it read as ended " + Seconds(r.end) + " after Play, before any picture reached the window");
        return r;
    }
    if (r.hasCoverage && coverageMax == 0.0 && videoToModule) {
        DoesNotPlay(r, "nothing of the movie reached the window: the 800x600 rectangle stayed black");
        return r;
    }
    if (r.hasCoverage && r.coverage < kFullCoverage && videoToModule) {
        std::string why = Format("picture covers %.0f%% of the 800x600 rectangle", std::floor(r.coverage * 100 + 0.5));
        if (graph.videoWidth > clientRect.right || graph.videoHeight > clientRect.bottom)
            why += Format(": the movie is %ldx%ld, larger than the window's %ldx%ld client area, and the platform's "
                          "renderer draws it cut off at the window's size",
                          graph.videoWidth, graph.videoHeight, clientRect.right, clientRect.bottom);
        partial.push_back(why);
    }
    if (outside)
        partial.push_back("the picture spills out of the 800x600 rectangle over the rest of the window: the "
                          "renderer did not keep to the rectangle it was given, or another window lies over it");
    // The platform may read the length from what the file holds: a file cut
    // off then reads as whole, only shorter than its header says.
    const double declared = container.declaredLength;
    if (container.hasDeclaredLength && r.hasLength && r.length < declared - std::max(0.5, 0.1 * declared))
        partial.push_back(Format("the file declares %.2f s but holds only %.2f s: it may be cut off", declared, r.length));
    if (r.hasEnd && r.hasLength && r.end < r.length - std::max(0.5, 0.1 * r.length))
        partial.push_back(Format("ends at %.2f s of its %.2f s: the file may be cut off", r.end, r.length));
    if (!ended && !windowGone && !settings.quick)
        partial.push_back("the end was not reached within " + Seconds(timeout) +
                          ": IsPlaying still read true, so a host waiting for the end would wait on");
    // a movie shorter than the quick look ends within it, and its end was seen
    if (settings.quick && !r.hasEnd) r.warnings.push_back("the end was not checked (--quick)");
    if (windowGone) r.warnings.push_back("the window was closed before the end");

    r.verdict = partial.empty() ? kPlays : kPartial;
    r.reasons = partial;
    return r;
}

}  // namespace moviehost
