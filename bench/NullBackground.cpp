// An animation library that does nothing: every operation the module calls on a
// background returns at once. What is left of a background set's cost is then
// the module's own.
#include "Background.h"

stBackgroundFrame::stBackgroundFrame(int nValue) : m_Value(nValue) {}

stBackgroundFrame::~stBackgroundFrame() = default;

cBackground::cBackground()
    : m_Value1(0), m_Value2(0), m_Value3(0), m_Value4(0), m_Byte1(0), m_Value5(0), m_Value6(0), m_Byte2(0)
{
}

cBackground::~cBackground() = default;

bool cBackground::Create(const char*, int, int, bool) { return true; }

void cBackground::Run(DWORD) {}

void cBackground::Draw() {}

void cBackground::Destroy() {}
