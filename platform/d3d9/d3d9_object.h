// Reference counting shared by every object of the Direct3D 9 stand-in:
// the caller's references are counted apart from the bindings the device
// holds, so that a released object stays valid until it is unbound and a
// reset can tell which default-pool objects the caller still holds.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_trace.h"

// The two counts, readable without knowing the interface.
class D3D9RefCounts {
public:
    ULONG caller_refs() const { return m_refs; }
    ULONG binding_refs() const { return m_binds; }

protected:
    ULONG m_refs = 1;
    ULONG m_binds = 0;
};

template <class Interface>
class D3D9Object : public Interface, public D3D9RefCounts {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override
    {
        d3d9_trace("AddRef", trace_kind());
        return ++m_refs;
    }

    ULONG Release() override
    {
        d3d9_trace("Release", trace_kind());
        if (m_refs == 0)
            return 0;
        ULONG left = --m_refs;
        if (left == 0)
            on_unreferenced();
        return left;
    }

    // A binding of the device: keeps the object alive, not seen by the caller.
    void bind_ref() { ++m_binds; }
    void unbind_ref()
    {
        if (m_binds > 0 && --m_binds == 0 && m_refs == 0)
            on_unreferenced();
    }

protected:
    virtual ~D3D9Object() = default;
    virtual const char* trace_kind() const = 0;
    // Called when neither the caller nor a binding holds the object.
    virtual void on_unreferenced()
    {
        if (m_binds == 0)
            delete this;
    }
};

// Points a binding slot of the device at the object (or at none), moving the
// binding from what it held before.
template <class T>
void d3d9_rebind(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->bind_ref();
    if (slot)
        slot->unbind_ref();
    slot = object;
}
