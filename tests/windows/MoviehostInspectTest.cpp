// What moviehost check reads from a filter graph and from the screen, on the
// real platform: graphs built here the way the module builds them and the way
// a platform builds them when the video misses the windowless renderer, and
// pictures made to the pixel.
#include <windows.h>
#include <dshow.h>
#include <wincodec.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "Container.h"
#include "ContainerBytes.h"
#include "Json.h"
#include "Judge.h"
#include "MovieProbe.h"
#include "Screenshot.h"
#include "TestWindow.h"
#include "Text.h"

using namespace moviehost;

namespace {

std::string CutOffWords(const ContainerFacts& facts)
{
    Reason reason{};
    return CutOffReason(facts, reason) ? Words(reason) : std::string();
}

struct Com {
    Com() { CoInitialize(nullptr); }
    ~Com() { CoUninitialize(); }
};

template <class T>
void Release(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// A graph with the windowless renderer clipped to `window`, as the module
// configures it.
struct Graph {
    IGraphBuilder* graph = nullptr;
    IBaseFilter* renderer = nullptr;
    IVMRWindowlessControl* windowless = nullptr;

    explicit Graph(HWND window)
    {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                         reinterpret_cast<void**>(&renderer));
        if (!graph || !renderer) return;
        IVMRFilterConfig* config = nullptr;
        renderer->QueryInterface(IID_IVMRFilterConfig, reinterpret_cast<void**>(&config));
        if (config) config->SetRenderingMode(VMRMode_Windowless);
        Release(config);
        renderer->QueryInterface(IID_IVMRWindowlessControl, reinterpret_cast<void**>(&windowless));
        if (windowless) windowless->SetVideoClippingWindow(window);
    }
    HRESULT AddRenderer() { return graph->AddFilter(renderer, L"Video Mixing Renderer"); }
    ~Graph()
    {
        Release(windowless);
        Release(renderer);
        Release(graph);
    }
};

std::wstring Media(const char* name) { return Wide(movietest::MediaPath(name)); }

TEST(MoviehostInspectTest, VideoThatReachesTheWindowlessRenderer)
{
    Com com;
    movietest::TestWindow window;
    Graph g(window.Handle());
    ASSERT_TRUE(g.graph && g.windowless);
    ASSERT_EQ(g.AddRenderer(), S_OK);
    ASSERT_EQ(g.graph->RenderFile(Media("quarters.mp4").c_str(), nullptr), S_OK);

    const GraphFacts facts = InspectGraph(g.graph, g.windowless);
    EXPECT_TRUE(facts.hasWindowless);
    EXPECT_TRUE(facts.windowlessConnected);
    EXPECT_TRUE(facts.otherVideoRenderers.empty()) << facts.otherVideoRenderers[0];
    EXPECT_FALSE(facts.videoLeftOver);
    EXPECT_TRUE(facts.hasVideoPin);
    EXPECT_GE(facts.filters.size(), 3u);  // a source, a decoder and the renderer at least
    EXPECT_NE(std::find(facts.filters.begin(), facts.filters.end(), "Video Mixing Renderer"), facts.filters.end());
    EXPECT_EQ(facts.videoWidth, 320);
    EXPECT_EQ(facts.videoHeight, 240);
}

// What a newer Wine does with uncompressed AVI, and Windows whenever a decoder
// cannot connect to the windowless renderer: the video goes to a default
// renderer in a window of its own, and the windowless one stays unconnected.
TEST(MoviehostInspectTest, VideoThatWentToAnotherRenderer)
{
    Com com;
    movietest::TestWindow window;
    Graph g(window.Handle());
    ASSERT_TRUE(g.graph && g.windowless);
    // rendered before the windowless renderer is in the graph: the platform
    // picks its default video renderer
    ASSERT_EQ(g.graph->RenderFile(Media("quarters.avi").c_str(), nullptr), S_OK);
    ASSERT_EQ(g.AddRenderer(), S_OK);

    const GraphFacts facts = InspectGraph(g.graph, g.windowless);
    EXPECT_TRUE(facts.hasWindowless);
    EXPECT_FALSE(facts.windowlessConnected);
    ASSERT_EQ(facts.otherVideoRenderers.size(), 1u);
    EXPECT_FALSE(facts.otherVideoRenderers[0].empty());
    EXPECT_FALSE(facts.videoLeftOver);
}

TEST(MoviehostInspectTest, SoundStreamWithoutASoundDevice)
{
    Com com;
    movietest::TestWindow window;
    Graph g(window.Handle());
    ASSERT_TRUE(g.graph && g.windowless);
    ASSERT_EQ(g.AddRenderer(), S_OK);
    const HRESULT hr = g.graph->RenderFile(Media("check-sound.mp4").c_str(), nullptr);

    const GraphFacts facts = InspectGraph(g.graph, g.windowless);
    EXPECT_TRUE(facts.windowlessConnected);
    if (SoundDevices() == 0) {
        // the machine's fault, seen in the graph: the sound's output reaches nothing
        EXPECT_EQ(hr, VFW_S_PARTIAL_RENDER);
        EXPECT_TRUE(facts.audioLeftOver);
        EXPECT_FALSE(facts.hasAudioRenderer);
    } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_FALSE(facts.audioLeftOver);
        EXPECT_TRUE(facts.hasAudioRenderer);
    }
}

// Each sound track the graph plays reaches a sound renderer of its own; one
// whose codec the splitter does not offer leaves nothing over, with or
// without a sound device, so that only the header shows it.
TEST(MoviehostInspectTest, SoundTracksAndTheRenderersTheyReach)
{
    const bool device = SoundDevices() > 0;
    const struct {
        const char* file;
        int renderers;   // with a sound device
        bool leftOver;   // without one
    } cases[] = {
        {"check-two-sounds.mp4", 2, true},
        {"check-two-sounds-matroska.mkv", 2, true},
        {"check-ms-adpcm.avi", 1, true},
        {"check-ima-adpcm.avi", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Com com;
        movietest::TestWindow window;
        Graph g(window.Handle());
        ASSERT_TRUE(g.graph && g.windowless);
        ASSERT_EQ(g.AddRenderer(), S_OK);
        const HRESULT hr = g.graph->RenderFile(Media(c.file).c_str(), nullptr);
        EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
        const GraphFacts facts = InspectGraph(g.graph, g.windowless);
        EXPECT_TRUE(facts.windowlessConnected);
        EXPECT_EQ(facts.soundRenderers, device ? c.renderers : 0);
        EXPECT_EQ(facts.hasAudioRenderer, facts.soundRenderers > 0);
        EXPECT_EQ(facts.audioLeftOver, !device && c.leftOver);
    }
}

TEST(MoviehostInspectTest, FormatWithoutADecoderReachesNoRenderer)
{
    Com com;
    movietest::TestWindow window;
    Graph g(window.Handle());
    ASSERT_TRUE(g.graph && g.windowless);
    ASSERT_EQ(g.AddRenderer(), S_OK);
    EXPECT_EQ(g.graph->RenderFile(Media("check-mpeg1.mpg").c_str(), nullptr), VFW_E_CANNOT_RENDER);

    const GraphFacts facts = InspectGraph(g.graph, g.windowless);
    EXPECT_FALSE(facts.windowlessConnected);
    EXPECT_TRUE(facts.otherVideoRenderers.empty());
}

TEST(MoviehostInspectTest, WineVersionComesFromThePlatform)
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const bool wine = GetProcAddress(ntdll, "wine_get_version") != nullptr;
    const std::string version = WineVersion();
    EXPECT_EQ(!version.empty(), wine);
    if (wine) {
        EXPECT_TRUE(version[0] >= '1' && version[0] <= '9') << version;
    }
}

// A path as the module is given it, in the ANSI code page of this process
// (1252 under Wine in C.UTF-8; the cases hold for any Western code page).
TEST(MoviehostInspectTest, AnsiPathNamesWhatTheCodePageLoses)
{
    if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
    struct Case {
        const char* utf8;
        const char* ansi;
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"movies\\intro.mp4", "movies\\intro.mp4", {}},
        {"caf\xC3\xA9.mp4", "caf\xE9.mp4", {}},                                // é is in 1252
        {"\xD0\xB6\xD0\xB6x.mp4", "??x.mp4", {"\xD0\xB6"}},                     // ж twice, named once
        {"a\xF0\x9F\x8E\xAC" "b.avi", "a?b.avi", {"\xF0\x9F\x8E\xAC"}},           // a pair of UTF-16 halves is one character
    };
    for (const Case& c : cases) {
        const AnsiPath path = ToAnsiPath(c.utf8);
        EXPECT_EQ(path.ansi, c.ansi) << c.utf8;
        EXPECT_EQ(path.lost, c.lost) << c.utf8;
        EXPECT_EQ(path.codePage, 1252u);
        EXPECT_EQ(path.codePageName.rfind("1252", 0), 0u) << path.codePageName;
        EXPECT_EQ(path.wideLength, std::string(c.ansi).size()) << c.utf8;
    }
}

TEST(MoviehostInspectTest, JsonStringsEscapeWhatJsonMust)
{
    using nlohmann::json;
    EXPECT_EQ(JsonText(json("Z:\\a \"b\".mp4")), "\"Z:\\\\a \\\"b\\\".mp4\"");
    EXPECT_EQ(JsonText(json("line\nnext\t\x01")), "\"line\\nnext\\t\\u0001\"");
    EXPECT_EQ(JsonText(json("\xD0\xB2\xD0\xB8")), "\"\xD0\xB2\xD0\xB8\"");  // UTF-8 passes as it is
    EXPECT_EQ(JsonText(json("a\xFF")), "\"a\xEF\xBF\xBD\"");                    // a stray byte repaired
}

// Pictures to the pixel: a 1024x768 client area that is background (pure
// black) except where `lit` says.
Picture Client(RECT lit, uint32_t colour = 0x110F11)
{
    Picture p;
    p.width = 1024;
    p.height = 768;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
    for (int y = lit.top; y < lit.bottom; ++y)
        for (int x = lit.left; x < lit.right; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
    return p;
}

TEST(MoviehostInspectTest, CoverageTellsTheRenderersBlackFromTheBackground)
{
    const RECT rect = {0, 0, 800, 600};
    // the renderer's own black, which is not the background's
    EXPECT_DOUBLE_EQ(Coverage(Client({0, 0, 800, 600}), rect, nullptr), 1.0);
    EXPECT_DOUBLE_EQ(Coverage(Client({0, 0, 0, 0}), rect, nullptr), 0.0);
    // a movie larger than the window, drawn cut off: 427x427 of the rectangle
    EXPECT_NEAR(Coverage(Client({0, 0, 427, 427}), rect, nullptr), 427.0 * 427 / (800 * 600), 0.01);

    // Letterbox bars that a renderer put out as pure black: without the
    // renderer's image they cannot be told from the background...
    Picture bars = Client({0, 75, 800, 525}, 0x808080);
    EXPECT_NEAR(Coverage(bars, rect, nullptr), 0.75, 0.005);  // the sampling grid rounds the edges
    // ...with it they are the movie's own black,
    Picture image;
    image.width = 160;
    image.height = 120;
    image.pixels.assign(160 * 120, 0x808080);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (y < 15 || y >= 105) image.pixels[y * 160 + x] = 0x000000;
    EXPECT_DOUBLE_EQ(Coverage(bars, rect, &image), 1.0);
    // and where the image is bright, black on the screen is still a gap.
    Picture bright = image;
    bright.pixels.assign(160 * 120, 0x808080);
    EXPECT_NEAR(Coverage(bars, rect, &bright), 0.75, 0.005);

    EXPECT_FALSE(DrawnOutside(Client({0, 0, 800, 600}), rect));
    EXPECT_TRUE(DrawnOutside(Client({0, 0, 801, 600}), rect));
    EXPECT_TRUE(DrawnOutside(Client({0, 0, 800, 602}), rect));
}

// Reads a PNG back through the imaging component: width, height, and the
// pixel at (x, y) as 0xRRGGBB.
struct Decoded {
    UINT width = 0, height = 0;
    std::vector<BYTE> bgr;
    uint32_t at(UINT x, UINT y) const
    {
        const BYTE* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
        return (p[2] << 16) | (p[1] << 8) | p[0];
    }
};

bool Decode(const std::wstring& path, Decoded& out)
{
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(&out.width, &out.height));
    if (ok) {
        out.bgr.resize(static_cast<size_t>(out.width) * out.height * 3);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, out.width * 3, static_cast<UINT>(out.bgr.size()), out.bgr.data()));
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(factory);
    return ok;
}

TEST(MoviehostInspectTest, ContactSheetIsAPngOfEveryFrameWithTheRectangleOutlined)
{
    Com com;
    std::vector<Frame> frames(4);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) {
        frames[i].client = Client({0, 0, 800, 600}, colours[i]);
        frames[i].at = 0.5 * i;
    }
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"moviehost-sheet-test.png";
    std::string error;
    ASSERT_TRUE(SaveContactSheet(frames, {0, 0, 800, 600}, "sheet test", path, error)) << error;

    Decoded png;
    ASSERT_TRUE(Decode(path, png));
    DeleteFileW(path.c_str());
    // two tiles a row, each the client area at half size under its label
    const UINT gap = 8, header = 30, label = 22, tileW = 512, tileH = 384;
    EXPECT_EQ(png.width, 2 * tileW + 3 * gap);
    EXPECT_EQ(png.height, header + 2 * (label + tileH + gap));
    for (int i = 0; i < 4; ++i) {
        const UINT left = gap + (i % 2) * (tileW + gap), top = header + (i / 2) * (label + tileH + gap) + label;
        EXPECT_EQ(png.at(left + 100, top + 100), colours[i]) << "frame " << i;  // inside the rectangle
        EXPECT_EQ(png.at(left + 450, top + 100), 0u) << "frame " << i;          // the background beside it
        EXPECT_EQ(png.at(left + 400, top + 150), 0xFFDC00u) << "frame " << i;   // its outline's right edge
        EXPECT_EQ(png.at(left + 200, top + 300), 0xFFDC00u) << "frame " << i;   // and bottom edge
    }
}


// Headers made to the byte: the builders the native tests use, and a few of
// these tests' own.
using namespace containerbytes;
std::string Moov(const std::string& mvhd) { return Box("moov", mvhd + Box("trak", Zeros(40))); }
std::string Mdat(size_t n) { return Box("mdat", Zeros(n)); }
// a box that declares `declared` bytes of body and holds `held`
std::string CutBox(const char* type, uint32_t declared, size_t held) { return Be32(declared + 8) + type + Zeros(held); }

TEST(MoviehostInspectTest, ContainerHeadersDeclareTheirLengthAndShowWhereTheyAreCut)
{
    using Kind = ContainerFacts::Kind;
    const std::string avi = Riff(Hdrl(Avih(40000, 100) + Strl("vids", 1, 25, 100)));
    const std::string mp4 = Ftyp() + Moov(Mvhd0(1000, 4000)) + Mdat(100);
    const struct {
        const char* name;
        std::string bytes;
        Kind kind;
        double length;      // < 0: none declared
        const char* words;  // what the judge says of a cut file; "" for nothing to say
    } cases[] = {
        {"AVI, video stream header", avi, Kind::kAvi, 4.0, ""},
        {"AVI, the main header counts the first part only",
         Riff(Hdrl(Avih(40000, 50) + Strl("vids", 1, 25, 100))), Kind::kAvi, 4.0, ""},
        {"AVI, the main header alone", Riff(Hdrl(Avih(40000, 75))), Kind::kAvi, 3.0, ""},
        {"AVI, a video rate of 0", Riff(Hdrl(Avih(40000, 75) + Strl("vids", 1, 0, 100))), Kind::kAvi, 3.0, ""},
        {"AVI, a sound stream is no length of the movie",
         Riff(Hdrl(Avih(40000, 75) + Strl("auds", 1, 44100, 44100 * 9))), Kind::kAvi, 3.0, ""},
        {"AVI, an odd-sized chunk before the main header",
         Riff(Hdrl(Chunk("JUNK", "abc") + Avih(40000, 75))), Kind::kAvi, 3.0, ""},
        {"AVI, the first of two video streams",
         Riff(Hdrl(Avih(40000, 50) + Strl("vids", 1, 25, 100) + Strl("vids", 1, 25, 25))), Kind::kAvi, 4.0, ""},
        {"AVI, the video stream in a second stream list",
         Riff(Hdrl(Avih(40000, 50) + Strl("auds", 1, 44100, 44100) + Strl("vids", 1001, 30000, 120))), Kind::kAvi,
         120 * 1001 / 30000.0, ""},
        {"AVI, cut inside its header list", avi.substr(0, 40), Kind::kAvi, -1, "runs past its end (inside its 'hdrl' chunk)"},
        {"AVI, a header list of a size no file holds",
         "RIFF" + Le32(0xFFFFFFF0u) + "AVI LIST" + Le32(0xFFFFFFF0u) + "hdrl" + Avih(40000, 100), Kind::kAvi, -1,
         "runs past its end (inside its 'hdrl' chunk)"},
        {"AVI, a main header too short", Riff(Hdrl(Chunk("avih", Le32(40000)))), Kind::kAvi, -1, ""},
        {"AVI, no header list", Riff(Chunk("LIST", "movi" + Zeros(16))), Kind::kAvi, -1, ""},
        {"RIFF of 8 bytes", "RIFF" + Le32(0), Kind::kUnknown, -1, ""},
        {"MP4, index first", mp4, Kind::kIsoMedia, 4.0, ""},
        {"MP4, index last", Ftyp() + Mdat(100) + Moov(Mvhd0(1000, 4000)), Kind::kIsoMedia, 4.0, ""},
        {"MP4, movie header version 1, a 64-bit duration", Ftyp() + Moov(Mvhd1(1000000, 0x100000000ull)),
         Kind::kIsoMedia, 4294.967296, ""},
        {"MP4, a timescale of 0", Ftyp() + Moov(Mvhd0(0, 4000)), Kind::kIsoMedia, -1, ""},
        {"MP4, a duration not known", Ftyp() + Moov(Mvhd0(1000, 0xFFFFFFFFu)), Kind::kIsoMedia, -1, ""},
        {"MP4, a movie header too short", Ftyp() + Box("moov", Box("mvhd", Zeros(6))), Kind::kIsoMedia, -1, ""},
        {"MP4, a box in the index of a size it does not hold",
         Ftyp() + Box("moov", Be32(0xFFFFFF00u) + "mvhd" + Zeros(100)), Kind::kIsoMedia, -1, ""},
        {"MP4, its data box runs to the end (size 0)", Ftyp() + Moov(Mvhd0(1000, 4000)) + Be32(0) + "mdat" + Zeros(50),
         Kind::kIsoMedia, 4.0, ""},
        {"MP4, cut inside its data, index at the end", Ftyp() + CutBox("mdat", 1000, 100), Kind::kIsoMedia, -1,
         "the file ends inside its data and has no index ('moov' box): it was cut off or never finished writing"},
        {"MP4, cut inside its index", Ftyp() + Mdat(100) + Moov(Mvhd0(1000, 4000)).substr(0, 30), Kind::kIsoMedia, -1,
         "ends inside its data and has no index"},
        {"MP4, cut inside a box header", Ftyp() + Mdat(100) + std::string("\0\0\1", 3), Kind::kIsoMedia, -1,
         "ends inside its data and has no index"},
        {"MP4, a 64-bit box size no file holds", Ftyp() + Be32(1) + "mdat" + Be64(1ull << 62) + Zeros(10),
         Kind::kIsoMedia, -1, "ends inside its data and has no index"},
        {"MP4, whole boxes and no index", Ftyp() + Mdat(100), Kind::kIsoMedia, -1,
         "the file has no index ('moov' box)"},
        {"MP4, a box smaller than its own header", Ftyp() + Be32(3) + "mdat" + Zeros(20), Kind::kIsoMedia, -1,
         "has no index"},
        {"MP4, index first, cut inside its data", Ftyp() + Moov(Mvhd0(1000, 4000)) + CutBox("mdat", 1000, 100),
         Kind::kIsoMedia, 4.0, "the file ends inside its 'mdat' box"},
        {"MOV without a file type box, cut", Box("wide", "") + Moov(Mvhd0(600, 1800)) + CutBox("mdat", 1000, 10),
         Kind::kIsoMedia, 3.0, ""},
        {"not a movie", "this is not a movie\n", Kind::kUnknown, -1, ""},
        {"empty", "", Kind::kUnknown, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(c.bytes);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.hasDeclaredLength, c.length >= 0);
        if (c.length >= 0) {
            // relative: the platform's graphs may leave the FPU at single precision
            EXPECT_NEAR(facts.declaredLength, c.length, 1e-6 * (1 + c.length));
        }
        const std::string words = CutOffWords(facts);
        if (*c.words) {
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
        } else {
            EXPECT_EQ(words, "");
        }
    }
    // every cut of a whole file reads without harm and declares at most its length
    for (const std::string& whole : {avi, mp4, Ftyp() + Mdat(100) + Moov(Mvhd1(1000, 4000))})
        for (size_t n = 0; n <= whole.size(); ++n) {
            const ContainerFacts facts = ReadContainer(whole.substr(0, n));
            if (facts.hasDeclaredLength) {
                EXPECT_NEAR(facts.declaredLength, 4.0, 1e-9) << n;
            }
        }
}

// The corpus's files as the build made them with ffmpeg and cut them.
TEST(MoviehostInspectTest, ContainerHeadersOfTheCorpus)
{
    const struct {
        const char* file;
        double length;
        const char* words;
        bool bytesAfter = false, indexMissing = false;  // past its movie, every frame there
    } cases[] = {
        {"quarters.avi", 2.0, ""},
        {"check-mjpeg.avi", 2.0, ""},
        {"check-cut.avi", 4.0, "the file's data runs past its end (inside its 'movi' chunk)"},
        {"quarters.mp4", 2.0, ""},
        {"check-cut.mp4", 4.0, "the file ends inside its 'mdat' box"},
        {"check-cut-noindex.mp4", -1, "the file ends inside its data and has no index ('moov' box)"},
        {"check-bytes-after.mp4", 2.0, "", true, false},
        {"check-noidx1.avi", 2.0, "", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes;
        HANDLE h = CreateFileW(Media(c.file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        char buffer[65536];
        DWORD n = 0;
        while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n) bytes.append(buffer, n);
        CloseHandle(h);
        const ContainerFacts facts = ReadContainer(bytes);
        EXPECT_EQ(facts.hasDeclaredLength, c.length >= 0);
        if (c.length >= 0) {
            EXPECT_NEAR(facts.declaredLength, c.length, 0.05);
        }
        const std::string words = CutOffWords(facts);
        if (*c.words) {
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
        } else {
            EXPECT_EQ(words, "");
        }
        EXPECT_EQ(facts.bytesAfterMovie > 0, c.bytesAfter) << facts.bytesAfterMovie;
        EXPECT_EQ(facts.aviIndexMissing, c.indexMissing);
    }
}

}  // namespace
