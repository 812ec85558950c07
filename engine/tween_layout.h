// The vertex layout of two-stream tweening: stream 0 holds the first
// position, normal and texture coordinates, stream 1 the second position and
// normal. Its device object differs between the renderer's forms (a vertex
// declaration in Direct3D 9, a declaration-only vertex shader in Direct3D 8);
// tween_layout.cpp and d3d8/tween_layout_d3d8.cpp.
#pragma once

struct Renderer;

// The layout for fixed-function tweening and the one effects read.
enum class TweenUse { fixed_function, effect };

// Selects the layout, making its device object on first use.
void select_tween_layout(Renderer& r, TweenUse use);
// Goes back to plain vertex formats after a tweened draw.
void end_tween_layout(Renderer& r);
// Releases the layout's device objects (made again on the next use).
void release_tween_layout(Renderer& r);
// Called by the lost-device recovery before the reset.
void release_tween_layout_at_reset(Renderer& r);
