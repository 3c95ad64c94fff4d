#include "MovieView.h"

#include "DXUtil.h"
// DirectShow itself: the view's header only names its interfaces.
#include "Platform.h"

namespace {

// Where the video goes in the window's client area, whatever the window's size.
constexpr int kVideoLeft = 0;
constexpr int kVideoTop = 0;
constexpr int kVideoRight = 800;
constexpr int kVideoBottom = 600;

// Room for the converted path: 256 wide characters, of which the converter is
// told about 255, so the last one stays a terminator whatever it does.
constexpr int kPathBufferChars = 256;
constexpr int kPathConvertChars = 255;

// COM initialisations that movie views made on this thread and have not ended.
// A thread already in another apartment refuses CoInitialize; such a view must
// not end a COM use that it never began, so only successes are counted and
// each destruction on the thread ends at most one of them.
thread_local unsigned t_comUses = 0;

void BeginComUse()
{
    if (SUCCEEDED(CoInitialize(nullptr))) ++t_comUses;
}

void EndComUse()
{
    if (t_comUses > 0) {
        --t_comUses;
        CoUninitialize();
    }
}

// A copy shares the source's playback objects, so it takes a reference of its
// own: each view then releases exactly what it holds.
template <class Interface>
Interface* Share(Interface* pInterface)
{
    if (pInterface) pInterface->AddRef();
    return pInterface;
}

template <class Interface>
void ReleaseAndClear(Interface*& pInterface)
{
    if (pInterface) {
        pInterface->Release();
        pInterface = nullptr;
    }
}

template <class Interface>
void QueryInto(IUnknown* pObject, REFIID riid, Interface*& pInterface)
{
    pObject->QueryInterface(riid, reinterpret_cast<void**>(&pInterface));
}

}  // namespace

cMovieView::cMovieView()
    : m_pGraphBuilder(nullptr),
      m_pMediaControl(nullptr),
      m_pMediaPosition(nullptr),
      m_pMediaEventEx(nullptr),
      m_pMediaSeeking(nullptr),
      m_pBasicAudio(nullptr),
      m_pWindowlessControl(nullptr),
      m_hWnd(nullptr),
      m_bShow(false),
      m_bLoop(false),
      m_strName("null")
{
    BeginComUse();
}

cMovieView::cMovieView(const cMovieView& other)
    : m_pGraphBuilder(Share(other.m_pGraphBuilder)),
      m_pMediaControl(Share(other.m_pMediaControl)),
      m_pMediaPosition(Share(other.m_pMediaPosition)),
      m_pMediaEventEx(Share(other.m_pMediaEventEx)),
      m_pMediaSeeking(Share(other.m_pMediaSeeking)),
      m_pBasicAudio(Share(other.m_pBasicAudio)),
      m_pWindowlessControl(Share(other.m_pWindowlessControl)),
      m_hWnd(other.m_hWnd),
      m_bShow(other.m_bShow),
      m_bLoop(other.m_bLoop),
      m_strName(other.m_strName)
{
    BeginComUse();
}

cMovieView& cMovieView::operator=(const cMovieView& other)
{
    if (this == &other) return *this;

    // The name is the only step that can fail; copying it first leaves the
    // target untouched when it does.
    std::string strName = other.m_strName;

    // References on the source's interfaces come first: the target may hold
    // some of the same objects, and must not let them go in between.
    IGraphBuilder* pGraphBuilder = Share(other.m_pGraphBuilder);
    IMediaControl* pMediaControl = Share(other.m_pMediaControl);
    IMediaPosition* pMediaPosition = Share(other.m_pMediaPosition);
    IMediaEventEx* pMediaEventEx = Share(other.m_pMediaEventEx);
    IMediaSeeking* pMediaSeeking = Share(other.m_pMediaSeeking);
    IBasicAudio* pBasicAudio = Share(other.m_pBasicAudio);
    IVMRWindowlessControl* pWindowlessControl = Share(other.m_pWindowlessControl);

    cMovieView::Destroy();

    m_pGraphBuilder = pGraphBuilder;
    m_pMediaControl = pMediaControl;
    m_pMediaPosition = pMediaPosition;
    m_pMediaEventEx = pMediaEventEx;
    m_pMediaSeeking = pMediaSeeking;
    m_pBasicAudio = pBasicAudio;
    m_pWindowlessControl = pWindowlessControl;
    m_hWnd = other.m_hWnd;
    m_bShow = other.m_bShow;
    m_bLoop = other.m_bLoop;
    m_strName.swap(strName);
    return *this;
}

// Releases nothing: the owner calls Stop or Destroy first.
cMovieView::~cMovieView() { EndComUse(); }

bool cMovieView::Create(HWND hWnd)
{
    m_hWnd = hWnd;
    return true;
}

void cMovieView::Destroy()
{
    // The renderer's control and the graph's own interfaces go before the
    // graph; the graph's last reference then ends it with its filters.
    ReleaseAndClear(m_pWindowlessControl);
    ReleaseAndClear(m_pMediaPosition);
    ReleaseAndClear(m_pBasicAudio);
    ReleaseAndClear(m_pMediaSeeking);
    ReleaseAndClear(m_pMediaControl);
    ReleaseAndClear(m_pMediaEventEx);
    ReleaseAndClear(m_pGraphBuilder);
}

void cMovieView::SetMovie(const char* szPath, const char* szName)
{
    Destroy();
    m_strName = szName ? szName : "null";

    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&m_pGraphBuilder));

    // The renderer must be in the graph, windowless, before the file is
    // rendered: only then does the file's video stream connect to it instead
    // of to a renderer with a window of its own.
    InitializeWindowlessVMR();

    WCHAR wstrPath[kPathBufferChars] = {};
    DXUtil_ConvertGenericStringToWideCb(wstrPath, szPath, kPathConvertChars);

    if (m_pGraphBuilder) {
        m_pGraphBuilder->RenderFile(wstrPath, nullptr);
        QueryInto(m_pGraphBuilder, IID_IMediaControl, m_pMediaControl);
        QueryInto(m_pGraphBuilder, IID_IMediaEventEx, m_pMediaEventEx);
        QueryInto(m_pGraphBuilder, IID_IMediaSeeking, m_pMediaSeeking);
        QueryInto(m_pGraphBuilder, IID_IMediaPosition, m_pMediaPosition);
        QueryInto(m_pGraphBuilder, IID_IBasicAudio, m_pBasicAudio);
    }

    if (m_pWindowlessControl) {
        RECT rcDest;
        SetRect(&rcDest, kVideoLeft, kVideoTop, kVideoRight, kVideoBottom);
        m_pWindowlessControl->SetVideoPosition(nullptr, &rcDest);
    }

    Show(true);
}

void cMovieView::InitializeWindowlessVMR()
{
    if (!m_pGraphBuilder) return;

    IBaseFilter* pRenderer = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&pRenderer));
    if (FAILED(hr) || !pRenderer) return;

    if (SUCCEEDED(m_pGraphBuilder->AddFilter(pRenderer, L"Video Mixing Renderer"))) {
        // The mode can only be chosen while none of the renderer's inputs is
        // connected, that is before the file is rendered.
        IVMRFilterConfig* pConfig = nullptr;
        hr = pRenderer->QueryInterface(IID_IVMRFilterConfig, reinterpret_cast<void**>(&pConfig));
        if (SUCCEEDED(hr) && pConfig) {
            pConfig->SetRenderingMode(VMRMode_Windowless);
            pConfig->Release();
        }

        hr = pRenderer->QueryInterface(IID_IVMRWindowlessControl, reinterpret_cast<void**>(&m_pWindowlessControl));
        if (SUCCEEDED(hr) && m_pWindowlessControl) {
            m_pWindowlessControl->SetVideoClippingWindow(m_hWnd);
            m_pWindowlessControl->SetBorderColor(0);
        } else {
            m_pWindowlessControl = nullptr;
        }
    }

    // The graph holds the filter now, and the windowless control is one of its
    // interfaces: the view keeps no reference to the filter itself.
    pRenderer->Release();
}

void cMovieView::Play(bool, bool)
{
    if (m_pMediaControl) m_pMediaControl->Run();
}

void cMovieView::Stop()
{
    Show(false);
    Destroy();
}

void cMovieView::Draw()
{
    if (!m_pWindowlessControl || !IsShow()) return;

    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    m_pWindowlessControl->RepaintVideo(m_hWnd, hdc);
    EndPaint(m_hWnd, &ps);
}

void cMovieView::Run(DWORD) {}

void cMovieView::Show(bool bShow) { m_bShow = bShow; }

bool cMovieView::IsShow() { return m_bShow; }

void cMovieView::Loop(bool bLoop) { m_bLoop = bLoop; }

bool cMovieView::IsLoop() { return m_bLoop; }

bool cMovieView::IsPlaying()
{
    if (!m_pMediaPosition) return false;

    REFTIME position = 0.0;
    REFTIME duration = 0.0;
    const HRESULT hrPosition = m_pMediaPosition->get_CurrentPosition(&position);
    const HRESULT hrDuration = m_pMediaPosition->get_Duration(&duration);
    if (FAILED(hrPosition) || FAILED(hrDuration)) return false;

    // A value that is not a number compares false, so it reads as not playing.
    return position < duration;
}
