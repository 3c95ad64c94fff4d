#include "PerMovie.h"

#include <cstdlib>
#include <fstream>
#include <memory>

#include "Background.h"
#include "BackgroundList.h"

namespace {

// How the set gives a background back: the library releases what it holds,
// then the module frees the storage it allocated.
struct ReleaseBackground {
    void operator()(cBackground* pBackground) const
    {
        pBackground->Destroy();
        delete pBackground;
    }
};

}  // namespace

cPerMovie::cPerMovie() : m_bShow(false), m_bEnd(true), m_pActive(nullptr) {}

cPerMovie::cPerMovie(const cPerMovie& other) = default;

cPerMovie& cPerMovie::operator=(const cPerMovie& other) = default;

cPerMovie::~cPerMovie() = default;

bool cPerMovie::Create()
{
    std::ifstream file;
    if (!OpenBackgroundList(file)) return true;

    // Each entry becomes a background before the next field is read. One that
    // is made but not yet in the list is released here if its Create throws or
    // the list cannot grow; those in the list stay for Destroy.
    ReadBackgroundEntries(file, [this](const BackgroundListEntry& entry) {
        std::unique_ptr<cBackground, ReleaseBackground> pBackground(new cBackground);
        pBackground->Create(entry.strName.c_str(), entry.nValue1, entry.nValue2, true);
        m_vecBackground.push_back(pBackground.get());
        pBackground.release();
    });
    return true;
}

void cPerMovie::Destroy()
{
    for (cBackground* pBackground : m_vecBackground) ReleaseBackground()(pBackground);
    std::vector<cBackground*>().swap(m_vecBackground);
    m_pActive = nullptr;
}

void cPerMovie::Run(DWORD dwValue)
{
    if (m_pActive && IsShow()) m_pActive->Run(dwValue);
}

void cPerMovie::Draw()
{
    if (m_pActive && IsShow()) m_pActive->Draw();
}

void cPerMovie::SetActive()
{
    if (m_vecBackground.empty()) {
        m_pActive = nullptr;
        return;
    }
    m_pActive = m_vecBackground[static_cast<size_t>(std::rand()) % m_vecBackground.size()];
}

void cPerMovie::Show(bool bShow) { m_bShow = bShow; }

bool cPerMovie::IsShow() { return m_bShow; }

void cPerMovie::End(bool bEnd) { m_bEnd = bEnd; }

bool cPerMovie::IsEnd() { return m_bEnd; }
