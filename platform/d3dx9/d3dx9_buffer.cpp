#include "platform/d3dx9/d3dx9.h"

#include <cstring>
#include <vector>

namespace {

class TextBuffer final : public ID3DXBuffer {
public:
    explicit TextBuffer(const char* text) : bytes_(text, text + std::strlen(text) + 1) {}

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    ULONG refs_ = 1;
    std::vector<char> bytes_;
};

} // namespace

ID3DXBuffer* d3dx_create_text_buffer(const char* text)
{
    return new TextBuffer(text);
}
