#include "platform/d3dx9/d3dx9.h"

#include "platform/d3dx9/effect_parse.h"
#include "platform/d3dx9/effect_validate.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ParamValue {
    float floats[16] = {};
    DWORD dword = 0;
    IDirect3DBaseTexture9* texture = nullptr;
};

// One device setting a technique writes, with the value it had at Begin.
struct SavedState {
    EffectStateKind kind;
    int index;
    DWORD code;
    DWORD value = 0;
    IUnknown* object = nullptr; // texture or shader, referenced
    float constants[16] = {};
    int registers = 0;
};

class Effect final : public ID3DXEffect {
public:
    Effect(IDirect3DDevice9* device, EffectDesc&& desc) : device_(device), desc_(std::move(desc))
    {
        device_->AddRef();
        values_.resize(desc_.params.size());
        device_->GetDeviceCaps(&caps_);
    }

    // Makes the device objects of the translated shaders; error names the one refused.
    bool create_shaders(std::string* error)
    {
        for (size_t i = 0; i < desc_.shaders.size(); ++i) {
            const EffectShaderDesc& sh = desc_.shaders[i];
            // Passes often repeat a shader: share one device object.
            IUnknown* object = nullptr;
            for (size_t j = 0; j < i && !object; ++j) {
                if (same_shader(desc_.shaders[j], sh))
                    object = shaders_[j];
            }
            if (object) {
                object->AddRef();
                shaders_.push_back(object);
                continue;
            }
            HRESULT hr;
            if (sh.pixel) {
                IDirect3DPixelShader9* ps = nullptr;
                hr = device_->CreatePixelShaderGLSL(sh.glsl.c_str(), &ps);
                object = ps;
            } else {
                std::vector<D3DGLSLVertexInput> inputs;
                for (const GlslVertexInput& in : sh.inputs)
                    inputs.push_back({in.usage, in.usage_index, in.reg});
                IDirect3DVertexShader9* vs = nullptr;
                hr = device_->CreateVertexShaderGLSL(sh.glsl.c_str(), inputs.data(), static_cast<UINT>(inputs.size()),
                                                     &vs);
                object = vs;
            }
            if (FAILED(hr) || !object) {
                *error = "effect(" + std::to_string(sh.line) + "): the device refused this " +
                         (sh.pixel ? "pixel" : "vertex") + " shader";
                return false;
            }
            shaders_.push_back(object);
        }
        return true;
    }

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

    D3DXHANDLE GetTechniqueByName(LPCSTR name) override
    {
        const int t = find_technique(name);
        return t < 0 ? nullptr : desc_.techniques[t].name.c_str();
    }

    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        const int t = find_technique(technique);
        if (t < 0)
            return D3DERR_INVALIDCALL;
        technique_ = t;
        return D3D_OK;
    }

    HRESULT ValidateTechnique(D3DXHANDLE technique) override
    {
        const int t = find_technique(technique);
        if (t < 0)
            return D3DERR_INVALIDCALL;
        return effect_technique_valid(desc_.techniques[t], caps_) ? D3D_OK : D3DERR_UNSUPPORTEDCOLOROPERATION;
    }

    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override
    {
        if (!next)
            return D3DERR_INVALIDCALL;
        *next = nullptr;
        int start = 0;
        if (technique) {
            const int t = find_technique(technique);
            if (t < 0)
                return D3DERR_INVALIDCALL;
            start = t + 1;
        }
        for (size_t t = static_cast<size_t>(start); t < desc_.techniques.size(); ++t) {
            if (effect_technique_valid(desc_.techniques[t], caps_)) {
                *next = desc_.techniques[t].name.c_str();
                break;
            }
        }
        return D3D_OK;
    }

    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        ParamValue* v = param(parameter, EffectParamType::Matrix);
        if (!v || !matrix)
            return D3DERR_INVALIDCALL;
        std::memcpy(v->floats, matrix->m, sizeof(float) * 16);
        return D3D_OK;
    }

    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override
    {
        ParamValue* v = param(parameter, EffectParamType::Vector);
        if (!v || !vector)
            return D3DERR_INVALIDCALL;
        v->floats[0] = vector->x;
        v->floats[1] = vector->y;
        v->floats[2] = vector->z;
        v->floats[3] = vector->w;
        return D3D_OK;
    }

    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        ParamValue* v = param(parameter, EffectParamType::Texture);
        if (!v)
            return D3DERR_INVALIDCALL;
        if (texture)
            texture->AddRef();
        if (v->texture)
            v->texture->Release();
        v->texture = texture;
        return D3D_OK;
    }

    HRESULT SetInt(D3DXHANDLE parameter, INT value) override
    {
        ParamValue* v = param(parameter, EffectParamType::Dword);
        if (!v)
            return D3DERR_INVALIDCALL;
        v->dword = static_cast<DWORD>(value);
        return D3D_OK;
    }

    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override
    {
        ParamValue* v = param(parameter, EffectParamType::Dword);
        if (!v)
            return D3DERR_INVALIDCALL;
        v->dword = value ? 1 : 0;
        return D3D_OK;
    }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        if (!passes || in_begin_)
            return D3DERR_INVALIDCALL;
        const EffectTechniqueDesc& t = desc_.techniques[technique_];
        *passes = static_cast<UINT>(t.passes.size());
        if (!(flags & D3DXFX_DONOTSAVESTATE))
            save_states(t);
        in_begin_ = true;
        return D3D_OK;
    }

    HRESULT Pass(UINT pass) override
    {
        const EffectTechniqueDesc& t = desc_.techniques[technique_];
        if (!in_begin_ || pass >= t.passes.size())
            return D3DERR_INVALIDCALL;
        for (const EffectAssignment& a : t.passes[pass].assignments)
            apply(a);
        return D3D_OK;
    }

    HRESULT End() override
    {
        if (!in_begin_)
            return D3DERR_INVALIDCALL;
        restore_states();
        in_begin_ = false;
        return D3D_OK;
    }

    // GL objects survive a reset: nothing to drop or rebuild.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~Effect() override
    {
        release_saved();
        for (ParamValue& v : values_) {
            if (v.texture)
                v.texture->Release();
        }
        for (IUnknown* s : shaders_)
            s->Release();
        device_->Release();
    }

    static bool same_shader(const EffectShaderDesc& a, const EffectShaderDesc& b)
    {
        if (a.pixel != b.pixel || a.glsl != b.glsl || a.inputs.size() != b.inputs.size())
            return false;
        for (size_t k = 0; k < a.inputs.size(); ++k) {
            const GlslVertexInput& x = a.inputs[k];
            const GlslVertexInput& y = b.inputs[k];
            if (x.usage != y.usage || x.usage_index != y.usage_index || x.reg != y.reg)
                return false;
        }
        return true;
    }

    int find_technique(D3DXHANDLE h) const
    {
        if (!h)
            return -1;
        for (size_t i = 0; i < desc_.techniques.size(); ++i) {
            if (h == desc_.techniques[i].name.c_str())
                return static_cast<int>(i);
        }
        for (size_t i = 0; i < desc_.techniques.size(); ++i) {
            if (desc_.techniques[i].name == h)
                return static_cast<int>(i);
        }
        return -1;
    }

    ParamValue* param(D3DXHANDLE h, EffectParamType type)
    {
        if (!h)
            return nullptr;
        for (size_t i = 0; i < desc_.params.size(); ++i) {
            if (desc_.params[i].type == type && desc_.params[i].name == h)
                return &values_[i];
        }
        return nullptr;
    }

    // Registers a constant assignment writes and their values (4 floats each).
    int constant_values(const EffectAssignment& a, float out[16]) const
    {
        if (a.source == EffectValueSource::Floats) {
            std::memcpy(out, a.floats.data(), a.floats.size() * sizeof(float));
            return static_cast<int>(a.floats.size() / 4);
        }
        const EffectParamType type = desc_.params[a.param].type;
        const ParamValue& v = values_[a.param];
        if (type == EffectParamType::Matrix) {
            // Register i holds column i, so that m4x4 computes the row vector times the matrix.
            const int registers = a.state->code ? static_cast<int>(a.state->code) : 4;
            for (int r = 0; r < registers; ++r) {
                for (int k = 0; k < 4; ++k)
                    out[r * 4 + k] = v.floats[k * 4 + r];
            }
            return registers;
        }
        if (type == EffectParamType::Vector) {
            std::memcpy(out, v.floats, 4 * sizeof(float));
            return 1;
        }
        // A DWORD fills all four components of its register.
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<float>(v.dword);
        return 1;
    }

    DWORD state_value(const EffectAssignment& a) const
    {
        return a.source == EffectValueSource::Parameter ? values_[a.param].dword : a.value;
    }

    void apply(const EffectAssignment& a)
    {
        const DWORD code = a.state->code;
        switch (a.state->kind) {
        case EffectStateKind::Render:
            device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(code), state_value(a));
            break;
        case EffectStateKind::Stage:
            device_->SetTextureStageState(a.index, static_cast<D3DTEXTURESTAGESTATETYPE>(code), state_value(a));
            break;
        case EffectStateKind::Sampler:
            device_->SetSamplerState(a.index, static_cast<D3DSAMPLERSTATETYPE>(code), state_value(a));
            break;
        case EffectStateKind::Texture:
            device_->SetTexture(a.index, a.source == EffectValueSource::Parameter ? values_[a.param].texture : nullptr);
            break;
        case EffectStateKind::VertexShaderConstant:
        case EffectStateKind::PixelShaderConstant: {
            float data[16];
            const int registers = constant_values(a, data);
            if (a.state->kind == EffectStateKind::VertexShaderConstant)
                device_->SetVertexShaderConstantF(a.index, data, registers);
            else
                device_->SetPixelShaderConstantF(a.index, data, registers);
            break;
        }
        case EffectStateKind::VertexShader:
            device_->SetVertexShader(a.shader < 0 ? nullptr : static_cast<IDirect3DVertexShader9*>(shaders_[a.shader]));
            break;
        case EffectStateKind::PixelShader:
            device_->SetPixelShader(a.shader < 0 ? nullptr : static_cast<IDirect3DPixelShader9*>(shaders_[a.shader]));
            break;
        }
    }

    void save_states(const EffectTechniqueDesc& t)
    {
        release_saved();
        for (const EffectPassDesc& pass : t.passes) {
            for (const EffectAssignment& a : pass.assignments) {
                SavedState s{a.state->kind, a.index, a.state->code};
                const bool constants = s.kind == EffectStateKind::VertexShaderConstant ||
                                       s.kind == EffectStateKind::PixelShaderConstant;
                if (constants) {
                    float unused[16];
                    s.registers = constant_values(a, unused);
                }
                bool seen = false;
                for (const SavedState& o : saved_) {
                    seen = seen || (o.kind == s.kind && o.index == s.index && o.code == s.code &&
                                    o.registers == s.registers);
                }
                if (seen)
                    continue;
                capture(s);
                saved_.push_back(s);
            }
        }
    }

    void capture(SavedState& s)
    {
        switch (s.kind) {
        case EffectStateKind::Render:
            device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s.code), &s.value);
            break;
        case EffectStateKind::Stage:
            device_->GetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.code), &s.value);
            break;
        case EffectStateKind::Sampler:
            device_->GetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(s.code), &s.value);
            break;
        case EffectStateKind::Texture: {
            IDirect3DBaseTexture9* tex = nullptr;
            device_->GetTexture(s.index, &tex);
            s.object = tex;
            break;
        }
        case EffectStateKind::VertexShaderConstant:
            device_->GetVertexShaderConstantF(s.index, s.constants, s.registers);
            break;
        case EffectStateKind::PixelShaderConstant:
            device_->GetPixelShaderConstantF(s.index, s.constants, s.registers);
            break;
        case EffectStateKind::VertexShader: {
            IDirect3DVertexShader9* vs = nullptr;
            device_->GetVertexShader(&vs);
            s.object = vs;
            break;
        }
        case EffectStateKind::PixelShader: {
            IDirect3DPixelShader9* ps = nullptr;
            device_->GetPixelShader(&ps);
            s.object = ps;
            break;
        }
        }
    }

    void restore_states()
    {
        for (const SavedState& s : saved_) {
            switch (s.kind) {
            case EffectStateKind::Render:
                device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.code), s.value);
                break;
            case EffectStateKind::Stage:
                device_->SetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.code), s.value);
                break;
            case EffectStateKind::Sampler:
                device_->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(s.code), s.value);
                break;
            case EffectStateKind::Texture:
                device_->SetTexture(s.index, static_cast<IDirect3DBaseTexture9*>(s.object));
                break;
            case EffectStateKind::VertexShaderConstant:
                device_->SetVertexShaderConstantF(s.index, s.constants, s.registers);
                break;
            case EffectStateKind::PixelShaderConstant:
                device_->SetPixelShaderConstantF(s.index, s.constants, s.registers);
                break;
            case EffectStateKind::VertexShader:
                device_->SetVertexShader(static_cast<IDirect3DVertexShader9*>(s.object));
                break;
            case EffectStateKind::PixelShader:
                device_->SetPixelShader(static_cast<IDirect3DPixelShader9*>(s.object));
                break;
            }
        }
        release_saved();
    }

    void release_saved()
    {
        for (SavedState& s : saved_) {
            if (s.object)
                s.object->Release();
        }
        saved_.clear();
    }

    ULONG refs_ = 1;
    IDirect3DDevice9* device_;
    EffectDesc desc_;
    D3DCAPS9 caps_ = {};
    std::vector<ParamValue> values_;
    std::vector<IUnknown*> shaders_;
    std::vector<SavedState> saved_;
    int technique_ = 0;
    bool in_begin_ = false;
};

HRESULT refuse(LPD3DXBUFFER* errors, const std::string& message, HRESULT hr)
{
    if (errors)
        *errors = d3dx_create_text_buffer(message.c_str());
    return hr;
}

} // namespace

HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT length, const D3DXMACRO* defines,
                         LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool, LPD3DXEFFECT* effect,
                         LPD3DXBUFFER* errors)
{
    if (errors)
        *errors = nullptr;
    if (!effect)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (!device || !data)
        return D3DERR_INVALIDCALL;
    if (defines || include || flags || pool)
        return refuse(errors, "effect(1): defines, include handlers, flags and pools are not supported",
                      D3DERR_INVALIDCALL);
    EffectDesc desc;
    std::string error;
    if (!effect_parse(static_cast<const char*>(data), length, &desc, &error))
        return refuse(errors, error, D3DXERR_INVALIDDATA);
    Effect* fx = new Effect(device, std::move(desc));
    if (!fx->create_shaders(&error)) {
        fx->Release();
        return refuse(errors, error, D3DXERR_INVALIDDATA);
    }
    *effect = fx;
    return D3D_OK;
}
