// The framework application's members that the module carries for its hosts.
// Nothing of the module calls them.

// This source emits CD3DApplication's table of virtual operations and the
// hooks and destructor defined in its declaration (see D3DApp.h), so that
// Movie.dll defines and exports them itself; the table's entries for the
// framework's operations go through the module's imports.
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
#pragma implementation "D3DApp.h"
#endif
#include "D3DApp.h"

void CD3DEnumeration::SetD3D(IDirect3D9* pD3D) { m_pDirect3D = pD3D; }

IDirect3D9* CD3DEnumeration::GetD3D()
{
    if (m_pDirect3D) m_pDirect3D->AddRef();
    return m_pDirect3D;
}

CD3DEnumeration& CD3DEnumeration::operator=(const CD3DEnumeration& other) = default;

// Member by member: no member has a copy operation of its own, so nothing is
// allocated and no count changes; the enumeration is copied the same way.
CD3DApplication::CD3DApplication(const CD3DApplication& other) = default;
CD3DApplication& CD3DApplication::operator=(const CD3DApplication& other) = default;
