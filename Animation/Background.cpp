// Our stand-in of the animation library's backgrounds: the least that behaves
// like an animation. Create builds a frame list from its two numbers (how many
// frames, how long each lasts), Run picks the frame that the value falls on,
// Draw shows that frame, and Destroy with the destructor releases everything
// Create built.
//
// What the members hold here:
//   m_Value1  frames asked for            m_Value2  milliseconds per frame
//   m_vecFrame one record per frame: its length in milliseconds and its
//             picture's name
//   m_strText the background's name       m_Value3  current frame
//   m_Value4  last value given to Run     m_Byte1   loaded
//   m_Value5  frames drawn so far         m_Value6  frame drawn last
//   m_Byte2   loops
#include "Background.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A background is a handful of pictures; a list file asking for more is a
// mistake, not a reason to take all the memory there is.
constexpr int kMaxFrames = 4096;

}  // namespace

stBackgroundFrame::stBackgroundFrame(int nValue) : m_Value(nValue) {}

stBackgroundFrame::~stBackgroundFrame() = default;

cBackground::cBackground()
    : m_Value1(0),
      m_Value2(0),
      m_Value3(0),
      m_Value4(0),
      m_Byte1(0),
      m_Value5(0),
      m_Value6(0),
      m_Byte2(0)
{
}

cBackground::~cBackground() = default;

bool cBackground::Create(const char* szName, int nValue1, int nValue2, bool bFlag)
{
    Destroy();
    m_strText = szName ? szName : "";
    m_Value1 = nValue1;
    m_Value2 = nValue2;
    m_Byte2 = bFlag ? 1 : 0;

    const bool bLoadable = !m_strText.empty() && nValue1 >= 1 && nValue1 <= kMaxFrames && nValue2 >= 1;
    if (bLoadable) {
        // Built from a range of frame lengths, through this library's own
        // record constructor: growing a list record by record would copy
        // records, and the copy operations are the module's.
        const std::vector<int> lengths(static_cast<size_t>(nValue1), nValue2);
        std::vector<stBackgroundFrame> frames(lengths.begin(), lengths.end());
        for (size_t i = 0; i < frames.size(); ++i) frames[i].m_strText = "frame" + std::to_string(i);
        m_vecFrame.swap(frames);
    }
    m_Byte1 = bLoadable ? 1 : 0;
    return bLoadable;
}

void cBackground::Run(DWORD dwValue)
{
    m_Value4 = dwValue;
    if (m_vecFrame.empty()) return;

    const uint64_t frameLength = static_cast<uint64_t>(m_Value2);
    const uint64_t frameCount = m_vecFrame.size();
    uint64_t frame = dwValue / frameLength;
    // Looping animations start over; the others stay on their last frame.
    frame = m_Byte2 ? frame % frameCount : (frame < frameCount ? frame : frameCount - 1);
    m_Value3 = static_cast<int>(frame);
}

void cBackground::Draw()
{
    if (m_vecFrame.empty()) return;
    // Counted without overflow: a long session draws billions of frames.
    m_Value5 = static_cast<int>(static_cast<uint32_t>(m_Value5) + 1u);
    m_Value6 = m_Value3;
}

void cBackground::Destroy()
{
    // Swapped out rather than cleared, so that the storage goes too.
    std::vector<stBackgroundFrame>().swap(m_vecFrame);
    std::string().swap(m_strText);
    m_Byte1 = 0;
    m_Value3 = 0;
    m_Value5 = 0;
    m_Value6 = 0;
}
