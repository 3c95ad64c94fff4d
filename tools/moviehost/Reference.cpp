#include "Reference.h"

#include <dshow.h>
#include <dvdmedia.h>
#include <qedit.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Budgets.h"
#include "Held.h"
#include "MovieProbe.h"
#include "Screenshot.h"
#include "Text.h"

// qedit's filters: the SDK's header declares their interfaces, the import
// library of DirectShow's identifiers holds their class identifiers.
extern "C" const CLSID CLSID_SampleGrabber;
extern "C" const CLSID CLSID_NullRenderer;

namespace moviehost {

namespace {

IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION wanted)
{
    Held<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.out())) || !pins.p) return nullptr;
    IPin* pin = nullptr;
    while (pins.p->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted) return pin;
        pin->Release();
    }
    return nullptr;
}

// The grabber's callback: runs on the decoder's thread, one frame at a time.
// It lives on the stack of Run, which takes it out of the grabber before it
// returns; the references the grabber counts are not what keeps it.
class FrameSink : public ISampleGrabberCB {
public:
    FrameSink(const std::function<ReferenceDecoder::Want(double)>& want,
              const std::function<void(double, const Picture&)>& take, int width, int height, int stride,
              bool bottomUp)
        : want_(want), take_(take), width_(width), height_(height), stride_(stride), bottomUp_(bottomUp)
    {
        done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        InitializeCriticalSection(&busy_);
    }
    virtual ~FrameSink()
    {
        DeleteCriticalSection(&busy_);
        if (done_) CloseHandle(done_);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
            *out = static_cast<ISampleGrabberCB*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE SampleCB(double time, IMediaSample* sample) override
    {
        Busy busy(busy_);
        if (finished_.load()) return S_OK;
        REFERENCE_TIME start = 0, stop = 0;
        const double at = sample && SUCCEEDED(sample->GetTime(&start, &stop)) ? start / 1e7 : time;
        try {
            const ReferenceDecoder::Want w = want_(at);
            if (w == ReferenceDecoder::Want::Stop) return Finish(), S_OK;
            if (w == ReferenceDecoder::Want::Skip) return S_OK;
            BYTE* bits = nullptr;
            if (!sample || FAILED(sample->GetPointer(&bits)) || !bits ||
                sample->GetActualDataLength() < static_cast<long>(stride_) * height_) {
                failed_ = true;
                return Finish(), S_OK;
            }
            frame_.width = width_;
            frame_.height = height_;
            frame_.pixels.resize(static_cast<size_t>(width_) * height_);
            for (int y = 0; y < height_; ++y) {
                const BYTE* row = bits + static_cast<size_t>(bottomUp_ ? height_ - 1 - y : y) * stride_;
                uint32_t* out = &frame_.pixels[static_cast<size_t>(y) * width_];
                std::memcpy(out, row, static_cast<size_t>(width_) * 4);
                for (int x = 0; x < width_; ++x) out[x] &= 0xFFFFFF;
            }
            take_(at, frame_);
        } catch (...) {
            // nothing may leave through the platform's thread
            failed_ = true;
            Finish();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE*, long) override { return S_OK; }

    HANDLE Done() const { return done_; }
    bool Failed() const { return failed_; }
    // Once it returns, no frame is being handed over and none will be: the
    // caller's state is its own again.
    void Finish()
    {
        Busy busy(busy_);
        finished_ = true;
        SetEvent(done_);
    }

private:
    const std::function<ReferenceDecoder::Want(double)>& want_;
    const std::function<void(double, const Picture&)>& take_;
    const int width_, height_, stride_;
    const bool bottomUp_;
    struct Busy {
        explicit Busy(CRITICAL_SECTION& c) : c_(c) { EnterCriticalSection(&c_); }
        ~Busy() { LeaveCriticalSection(&c_); }
        CRITICAL_SECTION& c_;
    };
    Picture frame_;  // one frame's room, reused
    CRITICAL_SECTION busy_;  // held while a frame is handed over
    HANDLE done_ = nullptr;
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
};

}  // namespace

ReferenceDecoder::~ReferenceDecoder() { Release(); }

void ReferenceDecoder::Release()
{
    if (control_) control_->Stop();
    if (grabber_) grabber_->SetCallback(nullptr, 0);
    if (events_) events_->Release();
    if (control_) control_->Release();
    if (grabber_) grabber_->Release();
    if (graph_) {
        // the filters hold the graph's pins: take them out, so that the
        // graph's last reference frees all of it now
        Held<IEnumFilters> filters;
        if (SUCCEEDED(graph_->EnumFilters(filters.out())) && filters.p) {
            std::vector<IBaseFilter*> all;
            IBaseFilter* f = nullptr;
            while (filters.p->Next(1, &f, nullptr) == S_OK) all.push_back(f);
            for (IBaseFilter* each : all) {
                graph_->RemoveFilter(each);
                each->Release();
            }
        }
        graph_->Release();
    }
    events_ = nullptr;
    control_ = nullptr;
    grabber_ = nullptr;
    graph_ = nullptr;
}

bool ReferenceDecoder::Open(const std::wstring& path)
{
    Release();
    ran_ = false;
    why_.clear();
    auto fail = [this](const std::string& why) {
        why_ = why;
        Release();
        return false;
    };
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  reinterpret_cast<void**>(&graph_));
    if (FAILED(hr) || !graph_) return fail("no filter graph: " + StatusText(hr));

    Held<IBaseFilter> source;
    if (FAILED(hr = graph_->AddSourceFilter(path.c_str(), L"Source", source.out())) || !source.p)
        return fail("the platform has no source for the file: " + StatusText(hr));

    Held<IBaseFilter> grabberFilter;
    hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, grabberFilter.vout());
    if (FAILED(hr) || !grabberFilter.p) return fail("the platform has no sample grabber: " + StatusText(hr));
    if (FAILED(hr = grabberFilter.p->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber_))))
        return fail("the sample grabber has no ISampleGrabber: " + StatusText(hr));
    AM_MEDIA_TYPE rgb = {};
    rgb.majortype = MEDIATYPE_Video;
    rgb.subtype = MEDIASUBTYPE_RGB32;
    if (FAILED(hr = grabber_->SetMediaType(&rgb))) return fail("the sample grabber takes no RGB: " + StatusText(hr));
    if (FAILED(hr = graph_->AddFilter(grabberFilter.p, L"Sample Grabber")))
        return fail("the sample grabber joins no graph: " + StatusText(hr));

    Held<IBaseFilter> nullRenderer;
    hr = CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, nullRenderer.vout());
    if (FAILED(hr) || !nullRenderer.p) return fail("the platform has no null renderer: " + StatusText(hr));
    if (FAILED(hr = graph_->AddFilter(nullRenderer.p, L"Null Renderer")))
        return fail("the null renderer joins no graph: " + StatusText(hr));

    Held<IPin> grabberIn, grabberOut, nullIn;
    grabberIn.p = FirstPin(grabberFilter.p, PINDIR_INPUT);
    grabberOut.p = FirstPin(grabberFilter.p, PINDIR_OUTPUT);
    nullIn.p = FirstPin(nullRenderer.p, PINDIR_INPUT);
    if (!grabberIn.p || !grabberOut.p || !nullIn.p) return fail("the sample grabber or the null renderer has no pins");

    // The source's outputs, in order: the first that the platform can take
    // to RGB is the video (a source with several streams puts its splitter
    // in between, and the grabber takes video only).
    HRESULT connect = VFW_E_CANNOT_CONNECT;
    {
        Held<IEnumPins> pins;
        if (FAILED(source.p->EnumPins(pins.out())) || !pins.p) return fail("the file's source has no outputs");
        IPin* pin = nullptr;
        while (pins.p->Next(1, &pin, nullptr) == S_OK) {
            Held<IPin> held;
            held.p = pin;
            PIN_DIRECTION direction;
            if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
            connect = graph_->Connect(pin, grabberIn.p);
            if (SUCCEEDED(connect)) break;
        }
    }
    if (FAILED(connect))
        return fail(Format("no decoder of the platform gives a picture of it (0x%08lX): it has no video, or none "
                           "that this platform decodes",
                           static_cast<unsigned long>(connect)));
    if (FAILED(hr = graph_->ConnectDirect(grabberOut.p, nullIn.p, nullptr)) &&
        FAILED(hr = graph_->Connect(grabberOut.p, nullIn.p)))
        return fail("the null renderer takes no frames: " + StatusText(hr));

    AM_MEDIA_TYPE mt = {};
    if (FAILED(hr = grabber_->GetConnectedMediaType(&mt))) return fail("no frame format: " + StatusText(hr));
    const BITMAPINFOHEADER* bmi = nullptr;
    const RECT* visible = nullptr;
    if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
        bmi = &vih->bmiHeader;
        visible = &vih->rcSource;
    } else if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
        bmi = &vih->bmiHeader;
        visible = &vih->rcSource;
    }
    const bool rgb32 = mt.subtype == MEDIASUBTYPE_RGB32 && bmi && bmi->biBitCount == 32 && bmi->biWidth > 0 && bmi->biHeight != 0;
    if (rgb32) {
        // rows as the buffer lays them out; the picture, the part the
        // source rectangle names when it names one
        stride_ = static_cast<int>(bmi->biWidth) * 4;
        bottomUp_ = bmi->biHeight > 0;
        width_ = static_cast<int>(bmi->biWidth);
        height_ = static_cast<int>(bmi->biHeight > 0 ? bmi->biHeight : -bmi->biHeight);
        if (visible && visible->right > visible->left && visible->bottom > visible->top &&
            visible->right <= width_ && visible->bottom <= height_ && visible->left == 0 && visible->top == 0) {
            width_ = visible->right;
            height_ = visible->bottom;
        }
    }
    FreeMediaType(mt);
    if (!rgb32) return fail("the frames do not come as 32-bit RGB");

    Held<IMediaFilter> filter;
    if (SUCCEEDED(graph_->QueryInterface(IID_IMediaFilter, filter.vout())) && filter.p)
        filter.p->SetSyncSource(nullptr);  // no clock: each frame as soon as it is decoded
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
    graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events_));
    if (!control_ || !events_) return fail("the graph has no control");
    grabber_->SetBufferSamples(FALSE);
    grabber_->SetOneShot(FALSE);
    return true;
}

bool ReferenceDecoder::Run(const std::function<Want(double)>& want,
                           const std::function<void(double, const Picture&)>& take, double budget)
{
    if (!graph_ || ran_) {
        if (why_.empty()) why_ = "no decoder open";
        return false;
    }
    ran_ = true;
    ranOut_ = false;
    decodedTo_ = 0.0;
    seconds_ = 0.0;
    // how far it got: the latest frame the decoder offered (its thread only,
    // read here once the sink has finished)
    double latest = 0.0;
    const std::function<Want(double)> counted = [&](double start) {
        latest = std::max(latest, start);
        return want(start);
    };
    FrameSink sink(counted, take, width_, height_, stride_, bottomUp_);
    HRESULT hr = grabber_->SetCallback(&sink, 0);  // 0: SampleCB, with the sample itself
    if (FAILED(hr)) {
        why_ = "the sample grabber calls back no frames: " + StatusText(hr);
        Release();
        return false;
    }
    bool ended = false;
    const DWORD start = GetTickCount();
    if (FAILED(hr = control_->Run())) {
        why_ = "the decoding graph does not run: " + StatusText(hr);
    } else {
        while (!ended) {
            if (WaitForSingleObject(sink.Done(), 10) == WAIT_OBJECT_0) {
                ended = true;
                break;
            }
            long code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            while (events_->GetEvent(&code, &p1, &p2, 0) == S_OK) {
                events_->FreeEventParams(code, p1, p2);
                if (code == EC_COMPLETE) ended = true;
                if (code == EC_ERRORABORT || code == EC_USERABORT) {
                    why_ = "the decoder stopped: " + StatusText(static_cast<HRESULT>(p1));
                    break;
                }
            }
            if (!why_.empty()) break;
            if ((GetTickCount() - start) / 1000.0 > budget) {
                // the frame it wanted may have come as the time ran out
                if (WaitForSingleObject(sink.Done(), 0) == WAIT_OBJECT_0) {
                    ended = true;
                    break;
                }
                why_ = Format("decoding took longer than %.0f s", budget);
                ranOut_ = true;
                break;
            }
        }
    }
    sink.Finish();  // frames still on their way are passed by
    seconds_ = (GetTickCount() - start) / 1000.0;
    decodedTo_ = latest;
    control_->Stop();
    grabber_->SetCallback(nullptr, 0);
    if (ended && sink.Failed()) {
        ended = false;
        why_ = "a frame could not be read";
    }
    Release();
    return ended;
}

bool ReferenceDecoder::FrameAt(double seconds, Picture& frame, double budget)
{
    bool found = false;
    const bool ran = Run(
        [&](double start) {
            if (start <= seconds + 1e-6 || !found) return Want::Take;
            return Want::Stop;
        },
        [&](double, const Picture& f) {
            frame = f;
            found = true;
        },
        budget);
    return ran && found;
}

double PictureWatch::Spacing(double length)
{
    return std::max(0.25, length / kMostSamples);
}

void PictureWatch::Add(double at, double stream, const Picture& client, int left, int top, int width, int height)
{
    if (slots_.size() >= kMostSamples) return;
    Slot slot;
    slot.at = at;
    slot.stream = stream;
    slot.grid = GridOf(client, left, top, width, height);
    slots_.push_back(std::move(slot));
    clientWidth_ = client.width;
    clientHeight_ = client.height;
}

bool PictureWatch::Look(HWND window, const RECT& rect, double elapsed, double stream, double length, bool quick)
{
    if (elapsed < nextLook_ || slots_.size() >= kMostSamples) return false;
    const double spacing = quick ? 0.1 : Spacing(length);
    spacing_ = spacing;
    // the next look a spacing after this one, or half of one after now when
    // a slow pass made this one late
    nextLook_ = std::max(nextLook_ + spacing, elapsed + spacing / 2);
    Picture client;
    if (!CaptureClient(window, client)) return false;
    const size_t before = slots_.size();
    Add(elapsed, stream, client, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return slots_.size() > before;
}

void PictureWatch::Until(double stream)
{
    if (!slots_.empty() && stream >= slots_.back().stream) slots_.back().until = stream;
}

void PictureWatch::KeepUp(KeepUpFacts& k) const
{
    k.looks = slots_.size();
    k.lookSpacing = spacing_;
    for (size_t i = 1; i < slots_.size(); ++i) k.longestLookGap = std::max(k.longestLookGap, slots_[i].at - slots_[i - 1].at);
    k.decodeTried = decodeTried_;
    k.decodeRanOut = decodeRanOut_;
    k.decodedTo = decodedTo_;
    k.decodeWanted = decodeWanted_;
    k.decodeSeconds = decodeSeconds_;
    k.decodeBudget = decodeBudget_;
}

PictureFacts PictureWatch::Facts(const std::wstring& path, double speed)
{
    PictureFacts facts;
    if (slots_.empty()) return facts;
    // the screen's first picture, and the last look that still showed it
    // before it changed: a first frame held, whatever the frames hold
    facts.hasFirstHeld = true;
    facts.firstLookAt = facts.firstHeldUntil = slots_[0].at;
    for (size_t i = 1; i < slots_.size() && Sameness(slots_[0].grid, slots_[i].grid) >= kSameShare; ++i)
        facts.firstHeldUntil = slots_[i].at;
    // decoding and holding the frames against the looks has its time from
    // the stretch to decode and the machine's speed (Budgets.h)
    double last = 0.0;
    for (const Slot& s : slots_) last = std::max(last, s.stream);
    const double budget = Budgets::Decode(last, speed);
    decodeBudget_ = budget;
    facts.compared = Compare(path, budget);
    if (!facts.compared) {
        facts.notComparedWhy = why_;
        return facts;
    }
    facts.frameWidth = frameWidth_;
    facts.frameHeight = frameHeight_;
    facts.samples = samples_;
    return facts;
}

bool PictureWatch::Compare(const std::wstring& path, double budget)
{
    samples_.clear();
    why_.clear();
    if (slots_.empty()) return why_ = "no sample of the screen", false;
    ReferenceDecoder decoder;
    if (!decoder.Open(path)) return why_ = decoder.Why(), false;
    decodeTried_ = true;
    frameWidth_ = decoder.Width();
    frameHeight_ = decoder.Height();
    const int width = slots_[0].grid.width * kGridStep, height = slots_[0].grid.height * kGridStep;
    // a movie larger than the window shows only part of the rectangle: what
    // shows is held against the frame, the rest is the coverage's
    const ShownPart shown =
        Shown(slots_[0].grid.width, slots_[0].grid.height, frameWidth_, frameHeight_, clientWidth_, clientHeight_);

    // a look shows a frame from a little before its moment up to the one of
    // the moment it was taken
    const auto from = [](const Slot& s) { return s.stream - kLag; };
    const auto to = [](const Slot& s) { return std::max(s.stream, s.until) + kLead; };
    double last = 0.0;
    for (const Slot& s : slots_) last = std::max(last, to(s) - kLead);
    decodeWanted_ = last;
    // the frame before the one arriving, which lasts until it arrives: what
    // the screen may show of it, and the frame itself, for its other colours
    Expected previous;
    Picture previousFrame;
    double previousStart = 0.0;
    bool havePrevious = false;
    // the frame shown at the sample before, to see whether the movie moved
    std::vector<uint32_t> shownBefore;
    size_t nextShown = 0;  // slots in time order: the first whose shown frame is not known yet

    auto process = [&](const Expected& e, const Picture& frame, double start, double end) {
        // the frame in the colours of the other matrix, either way, made
        // once a frame and only for a sample that it does not match as it is
        std::vector<Expected> others;
        for (Slot& s : slots_) {
            if (start > to(s)) continue;
            if (end <= from(s)) {
                // an older frame, which a renderer that fell behind may still show
                if (end > s.stream - kLateSeconds && s.lateShare < kRightShare) {
                    const double share = MatchShown(s.grid, e, shown).share;
                    if (share > s.lateShare) {
                        s.lateShare = share;
                        s.lateBy = s.stream - end;
                    }
                }
                continue;
            }
            PictureMatch m = MatchShown(s.grid, e, shown);
            if (m.share < kRightShare) {
                if (others.empty())
                    others = {Expect(Rematrixed(frame, Matrix::Bt709, Matrix::Bt601), width, height),
                              Expect(Rematrixed(frame, Matrix::Bt601, Matrix::Bt709), width, height)};
                for (const Expected& other : others) {
                    const PictureMatch o = MatchShown(s.grid, other, shown);
                    if (o.share > m.share) m = o;
                }
            }
            if (!s.compared || m.share > s.match.share) s.match = m;
            s.compared = true;
        }
        // the frame on show at each sample's moment (the first frame for
        // samples before it)
        while (nextShown < slots_.size() && slots_[nextShown].stream < end) {
            Slot& s = slots_[nextShown];
            if (!shownBefore.empty())
                s.movieMoved = Sameness(Picture{e.width, e.height, shownBefore}, Picture{e.width, e.height, e.centre},
                                        &s.grid) < kSameShare;
            shownBefore = e.centre;
            ++nextShown;
        }
    };
    const bool ran = decoder.Run(
        [&](double start) {
            if (havePrevious && start > last + kLead) {
                process(previous, previousFrame, previousStart, start);
                havePrevious = false;
                return ReferenceDecoder::Want::Stop;
            }
            return ReferenceDecoder::Want::Take;
        },
        [&](double start, const Picture& frame) {
            if (havePrevious) process(previous, previousFrame, previousStart, start);
            previous = Expect(frame, width, height);
            previousFrame = frame;
            previousStart = start;
            havePrevious = true;
        },
        budget);
    decodeRanOut_ = decoder.RanOut();
    decodedTo_ = decoder.DecodedTo();
    decodeSeconds_ = decoder.Seconds();
    if (!ran) return why_ = decoder.Why(), false;
    if (havePrevious) process(previous, previousFrame, previousStart, 1e300);

    const Slot* before = nullptr;
    for (const Slot& s : slots_) {
        if (!s.compared) continue;
        PictureSample p;
        p.at = s.at;
        p.stream = s.stream;
        p.match = s.match;
        p.movieMoved = s.movieMoved;
        p.lateShare = s.lateShare;
        p.lateBy = s.lateBy;
        p.sameAsBefore = before && Sameness(before->grid, s.grid) >= kSameShare;
        samples_.push_back(p);
        before = &s;
    }
    if (samples_.empty()) return why_ = "no frame of the movie at the sampled moments", false;
    return true;
}

}  // namespace moviehost
