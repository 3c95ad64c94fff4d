// The table of virtual operations of CD3DApplication that Movie.dll exports,
// read as a host that links against the module finds it: entry by entry, the
// module's own hooks and destructor, and the framework's seven operations
// reached through the module's imports from D3DFramework.dll.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "D3DAppTesting.h"

namespace d3dapptest {
namespace {

// The entries of the table in their order, by the name each library exports.
// The destructor takes two: the complete object's, then the deleting one.
struct Entry {
    const char* library;
    const char* name;
};
const Entry kTable[] = {
    {"D3DFramework.dll", "_ZN15CD3DApplication30BuildPresentParamsFromSettingsEv"},
    {"D3DFramework.dll", "_ZN15CD3DApplication21AdjustWindowForChangeEv"},
    {"D3DFramework.dll", "_ZN15CD3DApplication11UpdateStatsEv"},
    {"Movie.dll", "_ZN15CD3DApplication13ConfirmDeviceEP9_D3DCAPS9m10_D3DFORMATS2_"},
    {"Movie.dll", "_ZN15CD3DApplication16OneTimeSceneInitEv"},
    {"Movie.dll", "_ZN15CD3DApplication17InitDeviceObjectsEv"},
    {"Movie.dll", "_ZN15CD3DApplication20RestoreDeviceObjectsEv"},
    {"Movie.dll", "_ZN15CD3DApplication9FrameMoveEv"},
    {"Movie.dll", "_ZN15CD3DApplication6RenderEv"},
    {"Movie.dll", "_ZN15CD3DApplication23InvalidateDeviceObjectsEv"},
    {"Movie.dll", "_ZN15CD3DApplication19DeleteDeviceObjectsEv"},
    {"Movie.dll", "_ZN15CD3DApplication12FinalCleanupEv"},
    {"D3DFramework.dll", "_ZN15CD3DApplication6CreateEP11HINSTANCE__"},
    {"D3DFramework.dll", "_ZN15CD3DApplication3RunEv"},
    {"D3DFramework.dll", "_ZN15CD3DApplication7MsgProcEP6HWND__jjl"},
    {"D3DFramework.dll", "_ZN15CD3DApplication5PauseEb"},
    {"Movie.dll", "_ZN15CD3DApplicationD1Ev"},
    {"Movie.dll", "_ZN15CD3DApplicationD0Ev"},
};

// Where a call through an entry lands: an entry for an imported function may
// hold the importing library's jump through its import address table.
const void* Target(const void* entry)
{
    const auto* code = static_cast<const unsigned char*>(entry);
    if (code[0] == 0xFF && code[1] == 0x25) {  // jmp dword ptr [address]
        const void* const* slot;
        std::memcpy(&slot, code + 2, sizeof slot);
        return *slot;
    }
    return entry;
}

class D3DApplicationTableTest : public FrameworkTest {};

TEST_F(D3DApplicationTableTest, ModulesCopyUsesTheExportedTableWhoseEntriesAreTheOperationsInOrder)
{
    const HMODULE movie = GetModuleHandleA("Movie.dll");
    ASSERT_NE(movie, nullptr);
    const auto* table = reinterpret_cast<const void* const*>(GetProcAddress(movie, "_ZTV15CD3DApplication"));
    ASSERT_NE(table, nullptr) << "Movie.dll exports no table of CD3DApplication";

    TestApp source;
    const CD3DApplication copy(source);
    // The table begins with the offset to the object's top and its type
    // information; an object points at the entries after them.
    const void* const* entries = table + 2;
    const void* const* used = *reinterpret_cast<const void* const* const*>(&copy);
    EXPECT_EQ(used, entries) << "the module's copy uses a table other than the exported one";

    for (size_t i = 0; i < sizeof kTable / sizeof kTable[0]; ++i) {
        const HMODULE library = GetModuleHandleA(kTable[i].library);
        ASSERT_NE(library, nullptr) << kTable[i].library;
        const void* exported = reinterpret_cast<const void*>(GetProcAddress(library, kTable[i].name));
        ASSERT_NE(exported, nullptr) << kTable[i].library << " exports no " << kTable[i].name;
        EXPECT_EQ(Target(entries[i]), exported) << "entry " << i << " is not " << kTable[i].name;
    }
}

}  // namespace
}  // namespace d3dapptest
