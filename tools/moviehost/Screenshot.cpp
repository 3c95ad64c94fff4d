/*
 * Reads a window's pixels off the screen, measures how much of a rectangle shows picture, and
 * writes PNG files. CaptureClient and CurrentImage fill a Picture with 0xRRGGBB pixels, top row
 * first; Coverage and DrawnOutside sample such pictures. SaveClientScreenshot and SaveContactSheet
 * put theirs into a Canvas, whose memory GDI and plain code both write, and WritePng encodes it.
 * WritePng needs COM on its thread: SaveClientScreenshot sees to that itself, while
 * SaveContactSheet leaves it to its caller.
 */
#include "Screenshot.h"

#include <wincodec.h>

#include <algorithm>

#include "Held.h"
#include "Text.h"

namespace moviehost {

namespace {

// A 32-bit top-down DIB section that GDI can draw into and we can read.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC was created with, selected back before ours is deleted.
    HGDIOBJ previous = nullptr;
    // Memory of the bitmap, gone once that is deleted. Rows of 32-bit pixels need no padding, so
    // point (x, y) is bits[y * width + x].
    uint32_t* bits = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        if (bitmap) previous = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC.
        if (previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    // The constructor reports no failure, so this is asked before `bits` is touched.
    bool ok() const { return dc && bitmap && bits; }
};

// All three channels must be under 32: (17, 15, 17) is dark, (32, 0, 0) is not.
bool Dark(uint32_t c)
{
    return ((c >> 16) & 0xFF) < 32 && ((c >> 8) & 0xFF) < 32 && (c & 0xFF) < 32;
}

}  // namespace

// Copies from the screen's DC, not the window's, so whatever lies over the window is in the
// picture too. On failure `picture` is left as it was.
bool CaptureClient(HWND window, Picture& picture)
{
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
    POINT origin = {0, 0};
    // The copy's source is in screen coordinates, so the client area's corner is translated first.
    ClientToScreen(window, &origin);
    Canvas canvas(client.right, client.bottom);
    if (!canvas.ok()) return false;
    HDC screen = GetDC(nullptr);
    const BOOL copied = BitBlt(canvas.dc, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    if (!copied) return false;
    // GDI may batch its drawing; the copy has to be finished before the bits are read directly.
    GdiFlush();
    picture.width = client.right;
    picture.height = client.bottom;
    picture.pixels.assign(canvas.bits, canvas.bits + static_cast<size_t>(client.right) * client.bottom);
    // The top byte of a 32-bit GDI pixel carries no colour. Cleared, a pixel equals 0 exactly when
    // it is pure black, which Coverage and DrawnOutside test for.
    for (uint32_t& p : picture.pixels) p &= 0xFFFFFF;
    return true;
}

bool CurrentImage(IVMRWindowlessControl* windowless, Picture& image)
{
    if (!windowless) return false;
    BYTE* dib = nullptr;
    if (FAILED(windowless->GetCurrentImage(&dib)) || !dib) return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    const int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const int bpp = header->biBitCount;
    // Other formats are refused, but without an early return: the renderer allocated the DIB, and
    // it must be freed below either way.
    bool ok = header->biCompression == BI_RGB && (bpp == 24 || bpp == 32) && w > 0 && h > 0;
    if (ok) {
        const BYTE* bits = dib + header->biSize;
        // DIB rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, so the stride is 16.
        const int stride = ((w * bpp / 8) + 3) & ~3;
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const int row = header->biHeight < 0 ? y : h - 1 - y;  // positive height: bottom-up
            const BYTE* p = bits + static_cast<size_t>(row) * stride;
            // Bytes are stored blue, green, red; at 32 bits the fourth is stepped over.
            for (int x = 0; x < w; ++x, p += bpp / 8)
                image.pixels[static_cast<size_t>(y) * w + x] = p[0] | (p[1] << 8) | (p[2] << 16);
        }
    }
    CoTaskMemFree(dib);
    return ok;
}

double Coverage(const Picture& client, const RECT& rect, const Picture* image)
{
    // One point in every 4x4 block, near its middle: an 800x600 rectangle gives 200 * 150 = 30000
    // points.
    const int step = 4;
    int seen = 0, picture = 0;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    for (int y = rect.top + step / 2; y < rect.bottom; y += step) {
        for (int x = rect.left + step / 2; x < rect.right; x += step) {
            ++seen;
            // Already counted in `seen`, so a client area covering only the left half of the
            // rectangle gives 0.5 at most.
            if (x >= client.width || y >= client.height) continue;  // outside the window: never seen
            const uint32_t c = client.at(x, y);
            if (c != 0) {
                ++picture;
            } else if (image && image->width > 0 && rw > 0 && rh > 0) {
                // Scales the point to the image's own size: 402 pixels into an 800 wide rectangle,
                // a 160 pixel wide image is read at column 80.
                const int ix = (x - rect.left) * image->width / rw, iy = (y - rect.top) * image->height / rh;
                if (Dark(image->at(ix, iy))) ++picture;
            }
        }
    }
    // An empty rectangle has no points and counts as not covered.
    return seen ? static_cast<double>(picture) / seen : 0.0;
}

bool DrawnOutside(const Picture& client, const RECT& rect)
{
    // Every second point of every second row is enough to meet any drawn block of 2x2 pixels or
    // more.
    for (int y = 0; y < client.height; y += 2)
        for (int x = 0; x < client.width; x += 2)
            if ((x >= rect.right || y >= rect.bottom || x < rect.left || y < rect.top) && client.at(x, y) != 0)
                return true;
    return false;
}

namespace {

std::string HrText(const char* what, HRESULT hr) { return Format("%s failed (0x%08lX)", what, static_cast<unsigned long>(hr)); }

bool WritePng(const Canvas& canvas, const std::wstring& path, std::string& error)
{
    Held<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) return error = "the platform's imaging component is missing: " + HrText("CoCreateInstance", hr), false;
    Held<IWICStream> stream;
    if (FAILED(hr = factory.p->CreateStream(stream.out()))) return error = HrText("CreateStream", hr), false;
    if (FAILED(hr = stream.p->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
        return error = "cannot write " + Utf8(path) + Format(" (0x%08lX)", static_cast<unsigned long>(hr)), false;
    Held<IWICBitmapEncoder> encoder;
    if (FAILED(hr = factory.p->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())))
        return error = HrText("the PNG encoder", hr), false;
    if (FAILED(hr = encoder.p->Initialize(stream.p, WICBitmapEncoderNoCache)))
        return error = HrText("IWICBitmapEncoder::Initialize", hr), false;
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> properties;
    if (FAILED(hr = encoder.p->CreateNewFrame(frame.out(), properties.out())))
        return error = HrText("CreateNewFrame", hr), false;
    if (FAILED(hr = frame.p->Initialize(properties.p))) return error = HrText("IWICBitmapFrameEncode::Initialize", hr), false;
    if (FAILED(hr = frame.p->SetSize(canvas.width, canvas.height))) return error = HrText("SetSize", hr), false;

    // 24-bit BGR rows, which every PNG encoder takes
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The encoder may answer with another format than the one asked for and still succeed, so the
    // format is compared too; the rows below are laid out for this one alone.
    if (FAILED(hr = frame.p->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
        return error = HrText("SetPixelFormat (24-bit BGR)", hr), false;
    // Rows padded to 4 bytes, as 5 pixels: 15 bytes, stride 16.
    const UINT stride = (canvas.width * 3 + 3) & ~3u;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const uint32_t c = canvas.bits[static_cast<size_t>(y) * canvas.width + x];
            BYTE* p = &rows[static_cast<size_t>(y) * stride + x * 3];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    if (FAILED(hr = frame.p->WritePixels(canvas.height, stride, static_cast<UINT>(rows.size()), rows.data())))
        return error = HrText("WritePixels", hr), false;
    // The frame is committed before the encoder, which then completes the file.
    if (FAILED(hr = frame.p->Commit())) return error = HrText("committing the frame", hr), false;
    if (FAILED(hr = encoder.p->Commit())) return error = HrText("committing the PNG file", hr), false;
    return true;
}

}  // namespace

bool SaveClientScreenshot(HWND window, const std::string& path, std::string& error)
{
    Picture client;
    if (!CaptureClient(window, client)) return error = "could not read the screen", false;
    Canvas canvas(client.width, client.height);
    if (!canvas.ok()) return error = "no memory for the picture", false;
    // Both are unpadded, top row first and of the same size, so one straight copy does.
    std::copy(client.pixels.begin(), client.pixels.end(), canvas.bits);
    // the imaging component is a COM object: this thread may not have COM yet
    const HRESULT com = CoInitialize(nullptr);
    const bool saved = WritePng(canvas, Wide(path), error);
    // Only a successful CoInitialize is balanced, S_FALSE (already initialized) included. If it
    // failed because the thread has COM in another mode, WritePng can still work, and that COM is
    // not ours to close.
    if (SUCCEEDED(com)) CoUninitialize();
    return saved;
}

bool SaveContactSheet(const std::vector<Frame>& frames, const RECT& rect, const std::string& title,
                      const std::wstring& path, std::string& error)
{
    if (frames.empty()) return error = "no frame to show", false;
    // half size tiles, two a row: the whole client area of each frame stays in view
    const int tileW = (frames[0].client.width + 1) / 2, tileH = (frames[0].client.height + 1) / 2;
    const int label = 22, header = 30, gap = 8;
    const int columns = frames.size() > 1 ? 2 : 1;
    // Rounded up: 5 frames in 2 columns take 3 rows.
    const int rows = static_cast<int>((frames.size() + columns - 1) / columns);
    // Two 800x600 frames make 400x300 tiles, so the sheet is 2 * 400 + 3 * 8 = 824 wide and 30 +
    // 22 + 300 + 8 = 360 high.
    Canvas sheet(columns * tileW + (columns + 1) * gap, header + rows * (label + tileH + gap));
    if (!sheet.ok()) return error = "no memory for the sheet", false;
    std::fill(sheet.bits, sheet.bits + static_cast<size_t>(sheet.width) * sheet.height, 0x303030u);

    HFONT font = CreateFontW(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(sheet.dc, font);
    SetBkMode(sheet.dc, TRANSPARENT);
    SetTextColor(sheet.dc, RGB(240, 240, 240));
    RECT titleRect = {gap, 6, sheet.width - gap, header};
    const std::wstring wideTitle = Wide(title);
    DrawTextW(sheet.dc, wideTitle.c_str(), -1, &titleRect, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 220, 0));
    HGDIOBJ oldPen = SelectObject(sheet.dc, pen);
    // With no brush, Rectangle draws the outline alone and leaves the tile's picture visible
    // inside it.
    HGDIOBJ oldBrush = SelectObject(sheet.dc, GetStockObject(NULL_BRUSH));
    for (size_t i = 0; i < frames.size(); ++i) {
        // With 400x300 tiles, frame 3 is in column 1 of row 1: left 8 + 408 = 416, top 30 + 330 =
        // 360.
        const int left = gap + static_cast<int>(i % columns) * (tileW + gap);
        const int top = header + static_cast<int>(i / columns) * (label + tileH + gap);
        RECT labelRect = {left, top, left + tileW, top + label};
        const std::wstring text = Wide(Format("%.2f s after Play", frames[i].at));
        DrawTextW(sheet.dc, text.c_str(), -1, &labelRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Text still batched by GDI has to land before the tile is written straight into the same
        // memory.
        GdiFlush();
        // each tile point is the mean of a 2x2 block of the frame
        const Picture& c = frames[i].client;
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) {
                unsigned r = 0, g = 0, b = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx, sy = 2 * y + dy;
                        // At an odd edge the block is cut short, and `n` counts just the points
                        // that exist: for a frame 801 wide the last column averages 2 points, not
                        // 4.
                        if (sx >= c.width || sy >= c.height) continue;
                        const uint32_t p = c.at(sx, sy);
                        r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF, ++n;
                    }
                // No point at all where this frame is smaller than the first: the sheet's grey
                // stays.
                if (n)
                    sheet.bits[static_cast<size_t>(top + label + y) * sheet.width + left + x] =
                        ((r / n) << 16) | ((g / n) << 8) | (b / n);
            }
        // the rectangle the movie is meant to fill
        Rectangle(sheet.dc, left + rect.left / 2, top + label + rect.top / 2, left + rect.right / 2 + 1,
                  top + label + rect.bottom / 2 + 1);
    }
    // The old objects go back first, as a pen or font still selected must not be deleted.
    SelectObject(sheet.dc, oldBrush);
    SelectObject(sheet.dc, oldPen);
    SelectObject(sheet.dc, oldFont);
    DeleteObject(pen);
    DeleteObject(font);
    // The last outlines must be in memory before WritePng reads the bits.
    GdiFlush();
    return WritePng(sheet, path, error);
}

}  // namespace moviehost
