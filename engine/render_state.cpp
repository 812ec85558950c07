// Renderer::set_state: the one entry through which other code changes how the
// next primitives are drawn.
#include "engine/render_steps.h"
#include "engine/renderer.h"

#include <cstdlib>

// The comparison of a code, or 0 when the code names none.
static DWORD comparison_of(int code, unsigned category)
{
    // Direct3D numbers its comparisons from 1, which leaves 0 free to mean that the state should
    // not be touched. Codes 256 to 262 mean the same in each category, while the two after them
    // depend on the category.
    switch (code) {
    case 256:
        return D3DCMP_LESS;
    case 257:
        return D3DCMP_GREATER;
    case 258:
        return D3DCMP_ALWAYS;
    case 259:
        return D3DCMP_LESSEQUAL;
    case 260:
        return D3DCMP_GREATEREQUAL;
    case 261:
        return D3DCMP_EQUAL;
    case 262:
        return D3DCMP_NOTEQUAL;
    case 263:
        // Only the alpha test of category 21 can be told to reject everything.
        return category == 21 ? static_cast<DWORD>(D3DCMP_NEVER) : 0u;
    case 266:
        // A second code for less-or-equal, accepted for the depth test only.
        return category == 1 ? static_cast<DWORD>(D3DCMP_LESSEQUAL) : 0u;
    default:
        return 0;
    }
}

// Categories whose change would alter the look of queued 2D triangles.
static bool category_flushes(unsigned category, int code)
{
    // Queued triangles are drawn with whatever state is in force when the queue is emptied, so
    // these categories must empty it before they change anything.
    switch (category) {
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 21:
        return true;
    case 14:
        // Unbinding both stages under queued sprites would draw them untextured.
        return code == 0;
    default:
        return false;
    }
}

// Each level fills red, green, blue and alpha alike, so the material itself adds no tint. A higher
// power gives a smaller, sharper highlight.
static void set_material(RenderDevice* device, float diffuse, float ambient, float specular, float power)
{
    D3DMATERIAL9 material = {};
    material.Diffuse = {diffuse, diffuse, diffuse, diffuse};
    material.Ambient = {ambient, ambient, ambient, ambient};
    material.Specular = {specular, specular, specular, specular};
    material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Power = power;
    device->SetMaterial(&material);
}

// One stencil setup. Zero can mean unchanged because Direct3D's comparisons and stencil operations
// both start at 1, whereas the reference is always written, even when it is 0.
struct StencilRow {
    int code;
    int reference;
    DWORD function;   // 0: unchanged
    // Opens both the read mask and the write mask to all bits; otherwise they stay as they were.
    bool masks;
    DWORD pass;
    DWORD fail;
    DWORD zfail;      // 0: unchanged
};

// Rows with function 0 rely on the comparison already in force, such as the ALWAYS set by target
// presets 19 and 34. Rows work in pairs through the stencil buffer: code 24 writes 1 where pixels
// pass, and code 26 then draws only where the buffer holds 1.
static const StencilRow STENCIL_ROWS[] = {
    {22, 1, 0, true, D3DSTENCILOP_INCR, D3DSTENCILOP_KEEP, 0},
    {23, 1, 0, true, D3DSTENCILOP_DECR, D3DSTENCILOP_KEEP, 0},
    {24, 1, 0, true, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0},
    {65, 0, 0, true, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0},
    {25, 0, D3DCMP_EQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {26, 1, D3DCMP_EQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {28, 1, D3DCMP_NOTEQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {29, 0, D3DCMP_NOTEQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {30, 1, D3DCMP_LESSEQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {31, 1, D3DCMP_GREATEREQUAL, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
    {32, 1, 0, true, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_KEEP, 0},
    {33, 1, 0, true, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_KEEP, 0},
    {74, 0, D3DCMP_NOTEQUAL, true, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, D3DSTENCILOP_INCR},
    {75, 0, D3DCMP_NOTEQUAL, false, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0},
    {76, 0, D3DCMP_EQUAL, false, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0},
    {258, 1, D3DCMP_ALWAYS, false, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, 0},
};

// Builds one row, from the code's number or from the table, then writes it to the device. Fields
// that mean unchanged are skipped, so the result also depends on the setup before it.
static void apply_stencil_code(Renderer& r, int code)
{
    StencilRow row = {};
    // The reference is carried in the code itself: 1005 writes 5 wherever pixels pass, and 2005
    // draws only where 5 is stored. 2000 still belongs to the first range.
    if (code >= 1000 && code <= 2000)
        row = {code, code - 1000, 0, true, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0};
    else if (code > 2000)
        row = {code, code - 2000, D3DCMP_EQUAL, false, D3DSTENCILOP_REPLACE, D3DSTENCILOP_KEEP, 0};
    else {
        bool found = false;
        for (const StencilRow& candidate : STENCIL_ROWS)
            if (candidate.code == code) {
                row = candidate;
                found = true;
                break;
            }
        // An unknown code leaves before any device call, so the stencil state stays whole.
        if (!found)
            return;
        // Depth-fail counting of shadow volumes.
        if ((code == 22 || code == 23) && r.options.get("Z:f") == 1)
            row.zfail = row.pass;
    }
    RenderDevice* device = r.device;
    device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(row.reference));
    if (row.function)
        device->SetRenderState(D3DRS_STENCILFUNC, row.function);
    if (row.masks) {
        device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    }
    device->SetRenderState(D3DRS_STENCILPASS, row.pass);
    device->SetRenderState(D3DRS_STENCILFAIL, row.fail);
    if (row.zfail)
        device->SetRenderState(D3DRS_STENCILZFAIL, row.zfail);
}

static void apply_target_preset(Renderer& r, int code)
{
    RenderDevice* device = r.device;
    // These presets turn the stencil test on, so without a stencil buffer they are dropped
    // completely. Presets 20 and 35 do not need one and still apply.
    bool stencil_preset = code == 19 || code == 21 || code == 34 || code == 57;
    if (stencil_preset && !r.stencil)
        return;
    switch (code) {
    case 19:
    case 34:
        // Source times zero plus destination times one returns the destination, so the picture
        // stays unchanged while the depth and stencil tests still run.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILZFAIL, code == 34 ? D3DSTENCILOP_REPLACE : D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        // Depth is tested but not written, so what is drawn now cannot hide later geometry.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        // Read later by apply_stencil_code: after preset 34, codes 22 and 23 also write their pass
        // operation as the depth-fail operation. Preset 19 clears the option again, so the preset
        // has to come before those codes.
        r.options.set("Z:f", code == 34 ? 1 : 0);
        break;
    case 20:
        // Source times one plus destination times zero replaces the pixel. Together with full
        // depth use and the stencil test off, this undoes what presets 19 and 34 changed in those
        // states.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        break;
    case 21:
    case 57:
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        // The only difference between the two codes: 57 writes depth, 21 leaves it alone.
        device->SetRenderState(D3DRS_ZWRITEENABLE, code == 57 ? TRUE : FALSE);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        break;
    case 35:
        // The same invisible blend as in preset 19, but with depth writes on, so drawing fills
        // only the depth buffer.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        break;
    default:
        break;
    }
}

static void apply_bump_options(Renderer& r, int code)
{
    // The low ten bits hold a plain code and the bits above them hold flags. A known low code
    // returns first, so its flags are ignored: 0x3C3B has the low part 59 and only sets Ba.
    int low = code & 0x3FF;
    int high = code & ~0x3FF;
    switch (low) {
    case 59:
        r.options.set("Ba", 1);
        return;
    case 62:
        r.options.set("Ba", 0);
        return;
    case 60:
        r.options.set("Bf", 1);
        return;
    case 61:
        r.options.set("Bf", 0);
        return;
    case 70:
        r.options.set("Bf", 2);
        return;
    default:
        break;
    }
    // These compare the whole upper part, not single bits. 0x0C00 sets Be to 2, but 0x4C00 matches
    // none of them and is left to the last test.
    if (high == 0x3C00 || high == 0x1C00) {
        r.options.set("Be", 0);
        r.options.set("Bf", 0);
    } else if (high == 0xC00) {
        r.options.set("Be", 2);
        r.options.set("Bf", 0);
    } else if (high == 0x400) {
        r.options.set("Be", 3);
    }
    if (high & 0x4000)
        r.options.set("Be", 3);
}

// A secondary target can be selected only when it was made.
bool Renderer::target_selectable(int code) const
{
    // Codes 14 and 38 both name slot 0, and 47 names slot 9. Smaller codes give a negative index,
    // so the range checks must come before the arrays are read. Code 40 gives index 2 and needs a
    // target_count of at least 3.
    int index = code == 14 ? 0 : code - 38;
    return targets_enabled && index >= 0 && index < target_count && index < RENDERER_TARGET_SLOTS &&
           target_surfaces[index] && target_depth_surfaces[index];
}

// Switches between the back buffer and the off-screen targets, keeping the back buffer's surfaces
// and viewport in the saved fields for the way back.
void Renderer::select_target(int code)
{
    if (code == TARGET_BACK_BUFFER) {
        if (current_target == TARGET_BACK_BUFFER) {
            // Nothing was saved in this case, so only the viewport is put back.
            device->SetViewport(&back_viewport);
            return;
        }
        render_set_surfaces(device, saved_back_surface, saved_depth_surface);
        // The viewport follows the surfaces because Direct3D 9 resets it when the render target
        // changes.
        device->SetViewport(&saved_viewport);
        // Remembers the viewport the device now uses, for later calls that select the back buffer
        // while it is already current.
        device->GetViewport(&back_viewport);
        // The Get calls that filled these fields added a reference to each surface, which has to
        // be given back once the device has its surfaces again.
        release_saved_surfaces();
        return;
    }
    if (code != 14 && (code < 38 || code > 47))
        return;
    // Saves only when leaving the back buffer. Going from one off-screen target to another would
    // otherwise overwrite the saved surfaces and lose the way back.
    if (current_target == TARGET_BACK_BUFFER) {
        render_get_render_target(device, &saved_back_surface);
        device->GetDepthStencilSurface(&saved_depth_surface);
        device->GetViewport(&saved_viewport);
    }
    // A target that was never made keeps the surfaces in force, yet its code
    // becomes current so that container draws meant for it draw nothing.
    if (target_selectable(code)) {
        int index = code == 14 ? 0 : code - 38;
        render_set_surfaces(device, target_surfaces[index], target_depth_surfaces[index]);
        device->SetViewport(&target_viewports[index]);
    }
    current_target = code;
}

// Categories that only write options or fields work without a device.
static bool category_needs_device(unsigned category)
{
    // This list must cover each case of set_state that uses the device; a case missing here would
    // run with a null pointer.
    switch (category) {
    case 1: case 4: case 5: case 6: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
    case 21: case 31: case 32: case 34:
        return true;
    default:
        return false;
    }
}

// Checks come first, then the flush, then one case per category. The result is 0 except for
// category 7 with code 10, which returns the new toggle value. Codes a case does not know are
// mostly ignored, though some cases treat them as off or as a default.
unsigned Renderer::set_state(unsigned category, int code)
{
    // Leaves before the flush, since a stencil code without a stencil buffer would change nothing.
    if (category == 12 && !stencil)
        return 0;
    // Must precede every state change below, so that triangles already queued keep the look they
    // were queued with.
    if (category_flushes(category, code) || category == 12)
        flush_2d();
    // Without a device only the Z and RT options are recorded; nothing else in these categories
    // takes effect.
    if (category_needs_device(category) && !device) {
        // Option writes of the device categories still happen.
        if (category == 1)
            options.set("Z", code);
        else if (category == 9)
            options.set("RT", code);
        return 0;
    }
    RenderDevice* d = device;
    switch (category) {
    case 1:
        // Stores the raw code, whether it is a switch or a comparison, so the option holds the
        // last request and not the complete depth state.
        options.set("Z", code);
        if (code == 0 || code == 265) {
            d->SetRenderState(D3DRS_ZENABLE, FALSE);
            d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        } else if (code == 1 || code == 264) {
            d->SetRenderState(D3DRS_ZENABLE, TRUE);
            d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        } else if (code == 17) {
            // Keeps testing depth but stops writing it, as suits transparent surfaces drawn over
            // solid ones.
            d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        } else if (DWORD function = comparison_of(code, 1)) {
            // Reached only for a known comparison: 259 sets less-or-equal, while an unknown code
            // yields 0 and changes nothing.
            d->SetRenderState(D3DRS_ZFUNC, function);
        }
        break;
    case 4:
        if (code == 0) {
            // Option C is left alone here, so it still tells which side was culled last.
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        } else if (code == 4) {
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            options.set("C", 0);
        } else if (code == 5) {
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            options.set("C", 1);
        }
        break;
    case 5:
        if (code == 0) {
            // The fields change together with the device's stages, so both agree that nothing is
            // bound.
            bound_texture_stage0 = TEXTURE_NONE;
            bound_texture_stage1 = TEXTURE_NONE;
            d->SetTexture(0, nullptr);
            d->SetTexture(1, nullptr);
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        } else if (code == 1 || code == 6 || code == 81) {
            // The stage combines the texture with the vertex colour; the operation chosen below
            // decides how.
            d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            if (code == 1) {
                d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            } else {
                // Codes 6 and 81 set only the colour operation and remember it in stage0_op. Code
                // 1 sets colour and alpha but leaves the remembered value.
                stage0_op = code == 6 ? D3DTOP_MODULATE : D3DTOP_ADD;
                d->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<DWORD>(stage0_op));
            }
        } else if (code == 82 || code == 83) {
            // Wrapping makes interpolation take the shorter way round in both directions: u from
            // 0.9 to 0.1 then covers 0.2 across the seam instead of 0.8 back over the texture.
            DWORD wrap = code == 82 ? D3DWRAPCOORD_0 | D3DWRAPCOORD_1 : 0;
            d->SetRenderState(D3DRS_WRAP0, wrap);
            d->SetRenderState(D3DRS_WRAP1, wrap);
        }
        break;
    case 6:
        if (code == 0) {
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            // Ordinary alpha blending, code 1, also stores 0, so this option alone does not tell
            // whether blending is on.
            options.set("Blend", 0);
            break;
        }
        {
            DWORD source = 0;
            DWORD destination = 0;
            // Stays -1 for a mode that must not change the Blend option, as with code 49.
            int blend = -1;
            switch (code) {
            case 1:
                source = D3DBLEND_SRCALPHA, destination = D3DBLEND_INVSRCALPHA, blend = 0;
                break;
            case 18:
                source = D3DBLEND_SRCALPHA, destination = D3DBLEND_ONE, blend = 1;
                break;
            case 49:
                // Multiplies the new colour with the one already there: 0.5 over 0.8 gives 0.4.
                source = D3DBLEND_DESTCOLOR, destination = D3DBLEND_ZERO;
                break;
            case 58:
                source = D3DBLEND_INVSRCALPHA, destination = D3DBLEND_SRCALPHA, blend = 2;
                break;
            default:
                break;
            }
            // No Direct3D blend factor is 0, so this catches unknown codes before blending gets
            // switched on.
            if (!source)
                break;
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            d->SetRenderState(D3DRS_SRCBLEND, source);
            d->SetRenderState(D3DRS_DESTBLEND, destination);
            if (blend >= 0)
                options.set("Blend", blend);
        }
        break;
    case 7:
        switch (code) {
        case 8: options.set("Tc", 1); break;
        case 9: options.set("Tc", 0); break;
        case 10:
            // Flips between 0 and 1 and hands the new value straight back to the caller.
            toggle = toggle ? 0 : 1;
            return static_cast<unsigned>(toggle);
        case 11: options.set("Td", 1); break;
        case 12: options.set("Td", 0); break;
        case 15: options.set("Tmm", 1); break;
        case 16: options.set("Tmm", 0); break;
        case 66: options.set("T32", 0); break;
        case 67: options.set("T32", 1); break;
        default: break;
        }
        break;
    case 8:
        if (code == 1) {
            targets_enabled = 1;
            target_count = 1;
        } else if (code == 0) {
            // Keeps target_count, but target_selectable refuses every target until targets are
            // enabled again.
            targets_enabled = 0;
        } else if (code == 36 || code == 37) {
            options.set("Screen", code == 36 ? 1 : 0);
        } else if (code >= 38 && code <= 47) {
            // 38 allows one target and 47 allows ten. This only sets the limit; target_selectable
            // still demands that the surfaces exist.
            target_count = code - 37;
            targets_enabled = 1;
        }
        break;
    case 9:
        // The surfaces are switched before the preset writes its states. Codes 14 and 38 to 47
        // match no preset, so they only choose a target. The option is recorded even when that
        // target was never made.
        select_target(code);
        options.set("RT", code);
        apply_target_preset(*this, code);
        break;
    case 10:
        if (code == 1) {
            d->SetRenderState(D3DRS_LIGHTING, TRUE);
            set_material(d, 1.0f, 1.0f, 1.0f, 20.0f);
            // The highlight follows the specular field kept by category 15. Switching lighting off
            // clears only the device state, so the next code 1 brings the highlight back.
            d->SetRenderState(D3DRS_SPECULARENABLE, specular ? TRUE : FALSE);
        } else {
            d->SetRenderState(D3DRS_LIGHTING, FALSE);
            d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        }
        break;
    case 11:
        render_set_depth_bias(d, code);
        break;
    case 12:
        apply_stencil_code(*this, code);
        break;
    case 13:
        d->SetRenderState(D3DRS_DITHERENABLE, code == 1 ? TRUE : FALSE);
        break;
    case 14:
        if (code == 0) {
            d->SetTexture(0, nullptr);
            d->SetTexture(1, nullptr);
            bound_texture_stage0 = TEXTURE_NONE;
            bound_texture_stage1 = TEXTURE_NONE;
            // A disabled stage ends the texture cascade, so only stage 0 contributes from here on.
            d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        } else if (code == 1) {
            // Stage 1 combines its texture with the result of stage 0. The operation is not set
            // here but by code 6 or 81.
            d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        } else if (code == 6 || code == 81) {
            // With 0.5 from stage 0 and 0.6 from the texture, modulate gives 0.3 and add gives 1.0
            // after clamping.
            stage1_op = code == 6 ? D3DTOP_MODULATE : D3DTOP_ADD;
            d->SetTextureStageState(1, D3DTSS_COLOROP, static_cast<DWORD>(stage1_op));
        }
        break;
    case 15:
        if (code == 1) {
            specular = 1;
            d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        } else if (code == 54) {
            d->SetRenderState(D3DRS_LIGHTING, TRUE);
            // Black diffuse and ambient leave only the highlight from the lights, and power 60
            // makes it tighter than the 20 of category 10. This material stays until another is
            // set.
            set_material(d, 0.0f, 0.0f, 1.0f, 60.0f);
            specular = 1;
            d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        } else {
            specular = 0;
            d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        }
        break;
    case 16:
        if (code == 51 || code == 50)
            options.set("EM", code == 51 ? 1 : 0);
        break;
    case 17:
        if (code == 52 || code == 53)
            options.set("S2", code == 52 ? 1 : 0);
        break;
    case 18:
        if (code >= 52 && code <= 54)
            options.set("Md", code == 52 ? 1 : code == 53 ? 0 : 2);
        break;
    case 19:
        // Unlike its neighbours, this category treats each code other than 55 as off.
        options.set("Me", code == 55 ? 1 : 0);
        break;
    case 20:
        effect_texture_offset = code;
        break;
    case 21:
        // Reference values, comparisons and switches use separate number ranges, so one category
        // serves all three. Codes 128, 257 and 264 in turn keep only pixels whose alpha is greater
        // than 128.
        if (code >= 0 && code < 256)
            d->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(code));
        else if (DWORD function = comparison_of(code, 21))
            d->SetRenderState(D3DRS_ALPHAFUNC, function);
        else if (code == 264 || code == 265)
            d->SetRenderState(D3DRS_ALPHATESTENABLE, code == 264 ? TRUE : FALSE);
        break;
    case 22:
        if (code == 0 || code == 1)
            options.set("HVP:e", code);
        break;
    case 23:
        apply_bump_options(*this, code);
        // Called once the options are written, even when the code matched none of them.
        select_techniques();
        break;
    case 24:
        // Two options share this category: 63, 64 and 73 choose a level of S4, while 79 and 80
        // switch S1.
        if (code == 63) options.set("S4", 1);
        else if (code == 64) options.set("S4", 2);
        else if (code == 73) options.set("S4", 0);
        else if (code == 79) options.set("S1", 1);
        else if (code == 80) options.set("S1", 0);
        break;
    case 25:
        lightmap_id_base = code;
        break;
    case 26:
        second_lightmap_id_base = code;
        break;
    case 27:
        if (code == 1) {
            // Repeating code 1 keeps the existing buffer and only empties it, so nothing leaks.
            if (!batch_buffer)
                batch_buffer = static_cast<ScreenVertex*>(calloc(BATCH_2D_VERTICES, sizeof(ScreenVertex)));
            batch_count = 0;
        } else if (code == 0) {
            free(batch_buffer);
            // Clearing the pointer lets code 0 be repeated, as freeing null does nothing, and
            // makes the next code 1 allocate again.
            batch_buffer = nullptr;
            batch_count = 0;
        }
        break;
    case 28:
        if (code == 68) options.set("VBL", 1);
        else if (code == 69) options.set("VBL", 0);
        else if (code == 73) options.set("VBL", 2);
        else if (code == 74) options.set("VBL", 3);
        break;
    case 29:
        if (code == 71 || code == 72)
            options.set("LMB", code == 71 ? 1 : 0);
        break;
    case 30:
        if (code == 0 || code == 1)
            options.set("Stencil : Replace at End", code);
        break;
    case 31:
        if (code == 0 || code == 1)
            d->SetRenderState(D3DRS_CLIPPING, static_cast<DWORD>(code));
        break;
    case 32:
        if (code == 0 || code == 1)
            render_set_line_antialias(d, code != 0);
        break;
    case 33:
        if (code == 77 || code == 78)
            options.set("MLE", code == 77 ? 1 : 0);
        break;
    case 34:
        if (code >= 84 && code <= 87) {
            // Odd codes address stage 1 and even ones stage 0; the lower pair turns linear
            // filtering on. So 85 is linear on stage 1 and 86 is none on stage 0.
            DWORD stage = (code == 85 || code == 87) ? 1 : 0;
            DWORD filter = code <= 85 ? D3DTEXF_LINEAR : D3DTEXF_NONE;
            // With no mip filter the stage samples only the largest level of its texture.
            render_set_sampler(d, stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            render_set_sampler(d, stage, D3DSAMP_MAGFILTER, filter);
            render_set_sampler(d, stage, D3DSAMP_MINFILTER, filter);
        }
        break;
    case 35:
        // A code outside 1 to 15 is not ignored but becomes 1: 7 stays 7, while 0 and 16 both give
        // 1.
        options.set("LM", code >= 1 && code <= 15 ? code : 1);
        break;
    case 36:
        // The same pair of on and off codes as in categories 1 and 21.
        if (code == 264 || code == 265)
            options.set("mm", code == 264 ? 1 : 0);
        break;
    default:
        break;
    }
    return 0;
}
