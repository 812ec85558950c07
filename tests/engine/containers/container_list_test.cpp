// The list of created containers: membership, unlinking, and the effect
// notifications around a device reset.
#include "engine/container.h"
#include "platform/d3dx9/d3dx9.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An effect that only records the calls the list makes.
struct RecordingEffect : ID3DXEffect {
    std::vector<std::string> calls;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override { return name; }
    HRESULT SetTechnique(D3DXHANDLE t) override
    {
        calls.push_back(std::string("SetTechnique ") + (t ? t : "null"));
        return D3D_OK;
    }
    HRESULT ValidateTechnique(D3DXHANDLE) override { return D3D_OK; }
    HRESULT FindNextValidTechnique(D3DXHANDLE t, D3DXHANDLE* next) override
    {
        calls.push_back(std::string("FindNext ") + (t ? t : "null"));
        *next = "T1";
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
    HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return D3D_OK; }
    HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return D3D_OK; }
    HRESULT SetInt(D3DXHANDLE, INT) override { return D3D_OK; }
    HRESULT SetBool(D3DXHANDLE, BOOL) override { return D3D_OK; }
    HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
    HRESULT Pass(UINT) override { return D3D_OK; }
    HRESULT End() override { return D3D_OK; }
    HRESULT OnLostDevice() override
    {
        calls.push_back("OnLostDevice");
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        calls.push_back("OnResetDevice");
        return D3D_OK;
    }
};

IDirect3DDevice9* fake_device(int n)
{
    return reinterpret_cast<IDirect3DDevice9*>(static_cast<uintptr_t>(0x1000 * n));
}

std::vector<VertexBufferContainer*> listed(const ContainerList& list)
{
    std::vector<VertexBufferContainer*> out;
    const ContainerNode* previous = nullptr;
    for (const ContainerNode* node = list.first; node; node = node->next) {
        EXPECT_EQ(node->previous, previous);
        previous = node;
        out.push_back(node->container);
    }
    EXPECT_EQ(list.last, previous);
    EXPECT_EQ(static_cast<int>(out.size()), list.count);
    return out;
}

TEST(ContainerListTest, AddsOnceAndUnlinksAnyNodeKeepingOrder)
{
    VertexBufferContainer a, b, c, d;
    const struct {
        VertexBufferContainer* removed;
        std::vector<VertexBufferContainer*> left;
    } CASES[] = {
        {&a, {&b, &c, &d}}, {&d, {&a, &b, &c}}, {&b, {&a, &c, &d}}, {&c, {&a, &b, &d}},
    };
    for (const auto& k : CASES) {
        ContainerList list;
        for (VertexBufferContainer* x : {&a, &b, &a, &c, &d, &d})
            list.add(x);
        EXPECT_EQ(list.count, 4);
        list.cursor_index = 2;
        list.remove(k.removed);
        EXPECT_EQ(listed(list), k.left);
        EXPECT_EQ(list.cursor_index, -1);
    }
    ContainerList single;
    single.add(&a);
    single.remove(&b);
    EXPECT_EQ(single.count, 1);
    single.remove(&a);
    EXPECT_EQ(single.first, nullptr);
    EXPECT_EQ(single.last, nullptr);
    EXPECT_EQ(single.count, 0);
    single.remove(&a);  // empty list: nothing happens
    EXPECT_EQ(single.count, 0);
}

TEST(ContainerListTest, RemovingADeviceUnlinksAllItsContainers)
{
    VertexBufferContainer a, b, c, other;
    ContainerList list;
    for (VertexBufferContainer* x : {&a, &other, &b, &c}) {
        x->device = fake_device(x == &other ? 2 : 1);
        list.add(x);
    }
    list.remove_device(fake_device(1));
    EXPECT_EQ(listed(list), std::vector<VertexBufferContainer*>{&other});
    EXPECT_EQ(a.device, nullptr);
    EXPECT_EQ(c.device, nullptr);
    EXPECT_EQ(other.device, fake_device(2));
}

TEST(ContainerListTest, ResetNotificationsReachOnlyEffectsOfThatDeviceMarkedAsAttached)
{
    RecordingEffect attached, unmarked, elsewhere;
    VertexBufferContainer a, b, c, none;
    a.effect = &attached;
    a.flags = CONTAINER_HAS_EFFECT;
    b.effect = &unmarked;  // an effect pointer without the flag is not told
    c.effect = &elsewhere;
    c.flags = CONTAINER_HAS_EFFECT;
    none.flags = CONTAINER_HAS_EFFECT;  // the flag without an effect
    ContainerList list;
    for (VertexBufferContainer* x : {&a, &b, &c, &none}) {
        x->device = fake_device(x == &c ? 2 : 1);
        list.add(x);
    }
    list.on_lost_device(fake_device(1));
    list.on_reset_device(fake_device(1));
    EXPECT_EQ(attached.calls,
              (std::vector<std::string>{"OnLostDevice", "OnResetDevice", "FindNext null", "SetTechnique T1"}));
    EXPECT_TRUE(unmarked.calls.empty());
    EXPECT_TRUE(elsewhere.calls.empty());
    for (VertexBufferContainer* x : {&a, &b, &c, &none}) {
        x->effect = nullptr;
        x->flags = 0;
        x->device = nullptr;
    }
}

} // namespace
