// The light table: lights are kept so that they can be sent again after a
// device reset, and the nearest ones can be found for shadow volumes.
#include "engine/renderer.h"

#include <cmath>

static bool slot_valid(int slot)
{
    return slot >= 0 && slot < RENDERER_LIGHT_SLOTS;
}

static void set4(float* target, float a, float b, float c, float d)
{
    target[0] = a;
    target[1] = b;
    target[2] = c;
    target[3] = d;
}

// Sends the slot in its stored form with its current diffuse colour.
void Renderer::send_light(int slot)
{
    if (!device)
        return;
    const LightSlot& s = lights[slot];
    D3DLIGHT9 light = {};
    light.Diffuse = {s.diffuse[0], s.diffuse[1], s.diffuse[2], 0.0f};
    light.Specular = {s.specular[0], s.specular[1], s.specular[2], 0.0f};
    if (s.directional) {
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = {s.position[0], s.position[1], s.position[2]};
    } else {
        light.Type = D3DLIGHT_POINT;
        light.Position = {s.position[0], s.position[1], s.position[2]};
        light.Range = s.range;
        light.Attenuation0 = 1.0f;
        light.Attenuation1 = s.attenuation;
    }
    device->SetLight(static_cast<DWORD>(slot), &light);
}

void Renderer::set_point_light(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                               float range)
{
    if (!slot_valid(slot))
        return;
    LightSlot& s = lights[slot];
    light_used[slot] = 1;
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
    s.colour[0] = r;
    s.colour[1] = g;
    s.colour[2] = b;
    s.attenuation = attenuation;
    s.range = range;
    s.directional = 0;
    set4(s.diffuse, r, g, b, 1.0f);
    set4(s.saved_diffuse, r, g, b, 1.0f);
    set4(s.specular, 1.0f, 1.0f, 1.0f, 1.0f);
    send_light(slot);
}

void Renderer::set_directional_light(int slot, float dx, float dy, float dz, float r, float g, float b)
{
    if (!slot_valid(slot))
        return;
    LightSlot& s = lights[slot];
    Vec3 direction;
    direction.set(dx, dy, dz);
    direction.normalize();
    light_used[slot] = 1;
    s.position[0] = direction.x;
    s.position[1] = direction.y;
    s.position[2] = direction.z;
    s.attenuation = 0.0f;
    s.directional = 1;
    set4(s.diffuse, r, g, b, 1.0f);
    set4(s.saved_diffuse, r, g, b, 1.0f);
    set4(s.specular, 1.0f, 1.0f, 1.0f, 1.0f);
    send_light(slot);
}

void Renderer::enable_light(int slot)
{
    if (!slot_valid(slot))
        return;
    if (device)
        device->LightEnable(static_cast<DWORD>(slot), TRUE);
    lights[slot].enabled = 1;
}

void Renderer::disable_light(int slot)
{
    if (!slot_valid(slot))
        return;
    LightSlot& s = lights[slot];
    for (int i = 0; i < 4; ++i)
        s.diffuse[i] = s.saved_diffuse[i];
    send_light(slot);
    if (device)
        device->LightEnable(static_cast<DWORD>(slot), FALSE);
    s.enabled = 0;
}

void Renderer::resend_lights()
{
    for (int slot = 0; slot < RENDERER_LIGHT_SLOTS; ++slot) {
        if (!light_used[slot])
            continue;
        const LightSlot& s = lights[slot];
        if (s.directional)
            set_directional_light(slot, s.position[0], s.position[1], s.position[2], s.diffuse[0], s.diffuse[1],
                                  s.diffuse[2]);
        else
            set_point_light(slot, s.position[0], s.position[1], s.position[2], s.colour[0], s.colour[1],
                            s.colour[2], s.attenuation, s.range);
        if (s.enabled)
            enable_light(slot);
        else
            disable_light(slot);
    }
}

// Slots 0 to 63 only, enabled ones, by ascending distance; of equal
// distances the lower slot wins.
static int nearest_enabled(const Renderer& r, int excluded, float x, float y, float z)
{
    int best = -1;
    float best_distance = 0.0f;
    for (int slot = 0; slot < 64; ++slot) {
        const LightSlot& s = r.lights[slot];
        if (s.enabled != 1 || slot == excluded)
            continue;
        Vec3 d;
        d.set(s.position[0] - x, s.position[1] - y, s.position[2] - z);
        float distance = d.length();
        if (best < 0 || distance < best_distance) {
            best = slot;
            best_distance = distance;
        }
    }
    return best;
}

int Renderer::nearest_light(float x, float y, float z) const
{
    return nearest_enabled(*this, -1, x, y, z);
}

int Renderer::nearest_other_light(int excluded, float x, float y, float z) const
{
    return nearest_enabled(*this, excluded, x, y, z);
}
