#include "CheckCommand.h"

#include <dshow.h>
#include <errors.h>

#include <algorithm>
#include <cmath>

#include "Budgets.h"
#include "Container.h"
#include "Held.h"
#include "Judge.h"
#include "MovieProbe.h"
#include "MovieView.h"
#include "Reference.h"
#include "Screenshot.h"
#include "Text.h"

namespace moviehost {

const RECT kVideoRect = {0, 0, 800, 600};

namespace {

// The status results the judge knows by number are the platform's own.
static_assert(kStatusNoAcceptableTypes == VFW_E_NO_ACCEPTABLE_TYPES, "");
static_assert(kStatusCannotConnect == VFW_E_CANNOT_CONNECT, "");
static_assert(kStatusCannotRender == VFW_E_CANNOT_RENDER, "");
static_assert(kStatusInvalidFileFormat == VFW_E_INVALID_FILE_FORMAT, "");
static_assert(kStatusUnknownFileType == VFW_E_UNKNOWN_FILE_TYPE, "");
static_assert(kStatusCannotLoadSourceFilter == VFW_E_CANNOT_LOAD_SOURCE_FILTER, "");
static_assert(kStatusUnsupportedStream == VFW_E_UNSUPPORTED_STREAM, "");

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

// ANSI code page bytes as the platform reads them back, in UTF-8; at most
// `chars` wide characters of them.
std::string FromAnsi(const std::string& ansi, size_t chars)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
    if (wide.size() > chars) {
        // a surrogate pair stays whole
        size_t cut = chars;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;
        wide.resize(cut);
    }
    return Utf8(wide);
}

// The path as the module would be given it, and what lies there. The ANSI
// form's own bytes stay here: the facts hold it turned back into UTF-8.
PathFacts ObservePath(const std::string& file, const AnsiPath& ansi)
{
    PathFacts path;
    path.file = file;
    path.ansiAsUtf8 = FromAnsi(ansi.ansi, static_cast<size_t>(-1));
    path.ansiCutAsUtf8 = FromAnsi(ansi.ansi, kModulePathChars);
    path.lost = ansi.lost;
    path.codePageName = ansi.codePageName;
    path.wideLength = ansi.wideLength;
    // a name no file on Windows has: the platform would only say it finds none
    path.nameFault = WindowsNameFault(file);
    if (!path.lost.empty() || path.nameFault.kind != NameFault::Kind::kNone || path.wideLength > kModulePathChars)
        return path;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(file).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND)
            path.found = PathFacts::Found::kNoFolder;
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME)
            path.found = PathFacts::Found::kNoFile;
        else {
            path.found = PathFacts::Found::kUnreadable;
            path.openStatus = HRESULT_FROM_WIN32(error);
            path.openStatusWords = StatusText(HRESULT_FROM_WIN32(error));
        }
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        path.found = PathFacts::Found::kFolder;
    } else if (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0) {
        path.found = PathFacts::Found::kEmpty;
    }
    return path;
}

}  // namespace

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

namespace {

// When frames are looked at, once the first picture has reached the screen
// (`first`, seconds after Play): spread over the length for a full check, the
// first frames for a quick one.
std::vector<double> SampleTimes(const PlaybackFacts& playback, bool quick, double first)
{
    std::vector<double> times;
    const double settle = first + 0.1;  // the first frame may still be on its way to the screen
    if (quick) {
        for (double t : {0.0, 0.1, 0.2, 0.3}) times.push_back(settle + t);
        return times;
    }
    const double length = playback.hasLength ? playback.length : 4.0;
    for (int k = 0; k < 4; ++k) times.push_back(std::max(settle + 0.05 * k, length * (2 * k + 1) / 8.0));
    return times;
}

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

// A video stream that went to a renderer with a window of its own (Wine 10
// sends an uncompressed AVI to one): the platform places that window at the
// screen's corner, over whatever window lies there, which with windows side
// by side (check --jobs) is another player's, whose reading it would spoil.
// It is kept the same way from the host's window's corner instead, so that
// it covers only its own host's window, as it does with one file at a time
// in the first place. Moved before the graph runs, while nothing is drawn in
// it (moving a window a renderer has drawn in takes Wine 2 s).
std::vector<CheckResult::OtherWindow> KeepOtherWindows(HWND window, IGraphBuilder* graph, IUnknown* modules)
{
    std::vector<CheckResult::OtherWindow> kept;
    Held<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.out())) || !filters.p) return kept;
    RECT host;
    if (!GetWindowRect(window, &host)) return kept;
    IBaseFilter* filter = nullptr;
    while (filters.p->Next(1, &filter, nullptr) == S_OK) {
        Held<IBaseFilter> held;
        held.p = filter;
        if (SameObject(filter, modules)) continue;
        Held<IVideoWindow> video;
        if (FAILED(filter->QueryInterface(IID_IVideoWindow, video.vout())) || !video.p) continue;
        LONG left = 0, top = 0, width = 0, height = 0;
        if (FAILED(video.p->GetWindowPosition(&left, &top, &width, &height))) continue;
        CheckResult::OtherWindow w;
        w.placed = {left, top, left + width, top + height};
        // its offset from the screen's corner, from the host's, as long as it
        // stays within the host's frame
        const LONG hostW = host.right - host.left, hostH = host.bottom - host.top;
        const LONG x = host.left + (left >= 0 && left + width <= hostW ? left : 0);
        const LONG y = host.top + (top >= 0 && top + height <= hostH ? top : 0);
        video.p->SetWindowPosition(x, y, width, height);
        if (FAILED(video.p->GetWindowPosition(&left, &top, &width, &height))) left = top = width = height = 0;
        w.kept = {left, top, left + width, top + height};
        kept.push_back(w);
    }
    return kept;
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

namespace {

// Plays the movie, painting on every pass as a game's frames do, and looks at
// the screen at the sample times until it ends, the window goes or time is up.
void PlayAndLook(HWND window, cMovieView* view, const CheckSettings& settings, Facts& f, std::vector<Frame>& frames,
                 PictureWatch& watch)
{
    PlaybackFacts& p = f.playback;
    view->Play(false, false);
    RECT clientRect;
    GetClientRect(window, &clientRect);
    f.screen.clientWidth = clientRect.right;
    f.screen.clientHeight = clientRect.bottom;
    std::vector<double> samples;
    p.quick = settings.quick;
    p.timeLimit = Budgets::EndWait(p.hasLength, p.length, settings.timeout, settings.speed);
    // how long the first picture may take before the frames are looked at all the same
    const double firstPictureWait = Budgets::FirstPicture(settings.speed);
    Frame firstPicture;  // as first seen, perhaps still on its way to the screen
    size_t next = 0;
    KeepUpFacts& k = f.keepUp;
    k.measured = true;
    const DWORD start = GetTickCount();
    double elapsed = 0.0, position = 0.0, length = 0.0, passStart = 0.0;
    {
        Progress progress(settings);
        while (true) {
            InvalidateRect(window, nullptr, FALSE);  // a paint request, as a game's frame makes
            if (!Pump(window, 20)) {
                p.windowGone = true;
                break;
            }
            elapsed = (GetTickCount() - start) / 1000.0;
            // a pass paints and looks every 20 ms when the machine keeps up
            k.longestPass = std::max(k.longestPass, elapsed - passStart);
            passStart = elapsed;
            if (samples.empty()) {
                Frame now;
                now.at = elapsed;
                if (k.firstLookAt < 0) k.firstLookAt = elapsed;
                ++k.passesBeforePicture;
                const bool seen = CaptureClient(window, now.client) && Coverage(now.client, kVideoRect, nullptr) > 0.0;
                if (seen) {
                    firstPicture = std::move(now);
                    k.firstPictureAt = elapsed;
                }
                if (seen || elapsed > firstPictureWait) {
                    samples = SampleTimes(p, settings.quick, elapsed);
                    f.screen.plannedSamples = samples.size();
                }
            }
            const bool timesRead = ReadTimes(view, position, length);
            if (!samples.empty() && timesRead && watch.Look(window, kVideoRect, elapsed, position, length, settings.quick)) {
                // the movie moves on while the screen is read: the look may
                // show any frame up to the one of this moment
                double after = position, unused = 0.0;
                if (ReadTimes(view, after, unused)) watch.Until(after);
                k.longestCapture = std::max(k.longestCapture, (GetTickCount() - start) / 1000.0 - elapsed);
            }
            if (next < samples.size() && elapsed >= samples[next]) {
                ++next;
                Frame frame;
                frame.at = elapsed;
                if (CaptureClient(window, frame.client)) {
                    Picture image;
                    const bool hasImage = CurrentImage(view->*ViewFields::kWindowless, image);
                    ScreenSample sample;
                    sample.at = elapsed;
                    sample.streamTime = timesRead ? position : -1.0;
                    sample.coverage = Coverage(frame.client, kVideoRect, hasImage ? &image : nullptr);
                    sample.drawnOutside = DrawnOutside(frame.client, kVideoRect);
                    f.screen.samples.push_back(sample);
                    frames.push_back(std::move(frame));
                }
            }
            if (timesRead) {
                progress.Show(elapsed, position, length);
                if (settings.onProgress) settings.onProgress(position, length);
            }
            if (!view->IsPlaying()) {
                elapsed = (GetTickCount() - start) / 1000.0;  // the end as read, not as of this pass's start
                p.ended = true;
                break;
            }
            if (settings.quick && !samples.empty() && next >= samples.size()) break;
            if (elapsed > p.timeLimit) {
                // what the movie had reached when its time ran out tells a
                // machine too slow for it from a file that never ends
                f.budgets.endWaitRanOut = true;
                f.budgets.endPosition = timesRead ? position : -1.0;
                break;
            }
        }
    }
    p.stoppedAt = elapsed;

    if (frames.empty() && firstPicture.client.width > 0) {
        // a movie shorter than the time to the first sample: its first picture is all there is
        ScreenSample sample;
        sample.at = firstPicture.at;
        sample.coverage = Coverage(firstPicture.client, kVideoRect, nullptr);
        sample.drawnOutside = DrawnOutside(firstPicture.client, kVideoRect);
        f.screen.samples.push_back(sample);
        frames.push_back(std::move(firstPicture));
    }
}

// What the module's renderer counted of the playback, where it keeps counts
// (DirectShow's IQualProp on the renderer filter); nothing where it does not.
void ReadRendererQuality(IVMRWindowlessControl* windowless, KeepUpFacts& k)
{
    if (!windowless) return;
    Held<IQualProp> quality;
    if (FAILED(windowless->QueryInterface(IID_IQualProp, quality.vout())) || !quality.p) return;
    int drawn = 0, dropped = 0, late = 0, jitter = 0, rate = 0;
    if (FAILED(quality.p->get_FramesDrawn(&drawn)) || FAILED(quality.p->get_FramesDroppedInRenderer(&dropped))) return;
    k.counted = true;
    k.framesDrawn = drawn;
    k.framesDropped = dropped;
    if (SUCCEEDED(quality.p->get_AvgSyncOffset(&late))) k.lateMs = late;
    if (SUCCEEDED(quality.p->get_DevSyncOffset(&jitter))) k.jitterMs = jitter;
    if (SUCCEEDED(quality.p->get_AvgFrameRate(&rate))) k.frameRate = rate;
}

}  // namespace

CheckResult CheckMovie(HWND window, cMovieView* view, const std::string& file, const CheckSettings& settings)
{
    CheckResult r;
    Facts& f = r.facts;
    const AnsiPath ansi = ToAnsiPath(file);
    f.path = ObservePath(file, ansi);
    if (!PathOpens(f.path)) return r;  // the module would not open it: nothing more to see
    f.container = ReadContainerFile(file);
    f.budgets.speed = settings.speed;

    // Exactly what a game host does, with the path as the game passes it.
    PaintBlack(window);
    Pump(window, 30);
    view->Create(window);
    view->SetMovie(ansi.ansi.c_str(), BaseName(ansi.ansi).c_str());
    f.graph = InspectGraph(view->*ViewFields::kGraph, view->*ViewFields::kWindowless);
    f.graph.soundDevices = SoundDevices();
    f.graph.wineVersion = WineVersion();
    f.playback.playingBeforePlay = view->IsPlaying();
    double position = 0.0, length = 0.0;
    if (ReadTimes(view, position, length) && length > 0.0) {
        f.playback.hasLength = true;
        f.playback.length = length;
    }

    if (!f.graph.windowlessConnected && f.graph.otherVideoRenderers.empty()) {
        view->Stop();
        const ProbeResult probe = ProbeMovie(Wide(file));
        f.graph.probed = true;
        f.graph.probeRendered = probe.rendered;
        f.graph.renderStatus = probe.renderResult;
        f.graph.renderStatusWords = probe.why;
    } else {
        if (!f.graph.otherVideoRenderers.empty())
            r.otherWindows = KeepOtherWindows(window, view->*ViewFields::kGraph, view->*ViewFields::kWindowless);
        PictureWatch watch;
        PlayAndLook(window, view, settings, f, r.frames, watch);
        ReadRendererQuality(view->*ViewFields::kWindowless, f.keepUp);  // its counts of this playback, before Stop
        view->Stop();
        PaintBlack(window);
        f.screen.picture = watch.Facts(Wide(file), settings.speed);  // the movie's own frames, with the module's graph gone
        watch.KeepUp(f.keepUp);
    }
    return r;
}

}  // namespace moviehost
