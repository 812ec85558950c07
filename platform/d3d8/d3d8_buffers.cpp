#include "platform/d3d8/d3d8_resources.h"

template <class Interface8, class Interface9, D3DRESOURCETYPE Type>
HRESULT D3D8Buffer<Interface8, Interface9, Type>::Lock(UINT offset, UINT size, BYTE** data, DWORD flags)
{
    d3d8_trace("Lock", offset, size, flags);
    return this->inner()->Lock(offset, size, reinterpret_cast<void**>(data), flags);
}

template <class Interface8, class Interface9, D3DRESOURCETYPE Type>
HRESULT D3D8Buffer<Interface8, Interface9, Type>::Unlock()
{
    d3d8_trace("Unlock");
    return this->inner()->Unlock();
}

template class D3D8Buffer<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER>;
template class D3D8Buffer<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER>;
