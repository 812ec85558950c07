// The base of every facade object: one reference to its Direct3D 9 object,
// its own reference count (the caller's), and identity: the same Direct3D 9
// object always comes back as the same wrapper while that wrapper lives.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_trace.h"

// The live wrapper of a Direct3D 9 object, or null.
void* d3d8_find_wrapper(IUnknown* inner);
void d3d8_register_wrapper(IUnknown* inner, void* wrapper);
void d3d8_unregister_wrapper(IUnknown* inner);

template <class Interface8, class Interface9>
class D3D8Wrapped : public Interface8 {
public:
    using Base = D3D8Wrapped;

    // Takes over one reference to inner.
    D3D8Wrapped(Interface9* inner, const char* kind) : m_inner(inner), m_kind(kind)
    {
        d3d8_register_wrapper(inner, static_cast<void*>(this));
    }
    D3D8Wrapped(const D3D8Wrapped&) = delete;
    D3D8Wrapped& operator=(const D3D8Wrapped&) = delete;

    Interface9* inner() const { return m_inner; }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        d3d8_trace("AddRef", m_kind);
        return ++m_count;
    }
    ULONG Release() override
    {
        d3d8_trace("Release", m_kind);
        const ULONG left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    // A reference handed out by a Get* call (not traced as AddRef).
    void retain() { ++m_count; }

protected:
    virtual ~D3D8Wrapped()
    {
        d3d8_unregister_wrapper(m_inner);
        m_inner->Release();
    }

private:
    Interface9* m_inner;
    const char* m_kind;
    ULONG m_count = 1;
};

// The wrapper of inner with one reference for the caller: the live one, or a
// new one. Takes over the caller's reference to inner; null stays null.
template <class Wrapper, class Interface9>
Wrapper* d3d8_wrap(Interface9* inner)
{
    if (!inner)
        return nullptr;
    if (void* found = d3d8_find_wrapper(inner)) {
        inner->Release();
        Wrapper* wrapper = static_cast<Wrapper*>(static_cast<typename Wrapper::Base*>(found));
        wrapper->retain();
        return wrapper;
    }
    return new Wrapper(inner);
}

// The Direct3D 9 object behind a facade object, or null.
template <class Wrapper, class Interface8>
auto d3d8_unwrap(Interface8* object) -> decltype(static_cast<Wrapper*>(object)->inner())
{
    return object ? static_cast<Wrapper*>(object)->inner() : nullptr;
}
