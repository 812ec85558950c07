// Names for the numbers that Renderer::set_state takes: a category, then a
// code of that category.
#pragma once

namespace StateCategory {
inline constexpr unsigned Depth = 1;
inline constexpr unsigned Cull = 4;
inline constexpr unsigned Stage0Op = 5;
inline constexpr unsigned Blend = 6;
inline constexpr unsigned TextureOptions = 7;
inline constexpr unsigned SecondaryTargets = 8;
inline constexpr unsigned RenderTarget = 9;
inline constexpr unsigned Lighting = 10;
inline constexpr unsigned Dither = 13;
inline constexpr unsigned Stage1Op = 14;
inline constexpr unsigned HardwareVertexProcessing = 22;
inline constexpr unsigned PresentInterval = 28;
}  // namespace StateCategory

namespace DepthCode {
inline constexpr int Off = 0;  // depth test and writes off
inline constexpr int On = 1;
}  // namespace DepthCode

namespace CullCode {
inline constexpr int None = 0;
inline constexpr int Clockwise = 4;         // culls clockwise-wound faces
inline constexpr int CounterClockwise = 5;  // culls counter-clockwise-wound faces
}  // namespace CullCode

// Stage 0 and stage 1 texture operations.
namespace StageCode {
inline constexpr int Off = 0;                // no texture on stages 0 and 1
inline constexpr int TextureAndDiffuse = 1;  // arguments texture and diffuse (stage 1: current)
inline constexpr int Modulate = 6;
inline constexpr int Add = 81;
}  // namespace StageCode

namespace BlendCode {
inline constexpr int Off = 0;
inline constexpr int Alpha = 1;            // source alpha, inverse source alpha
inline constexpr int Additive = 18;        // source alpha, one
inline constexpr int Multiply = 49;        // destination colour, zero
inline constexpr int InverseAlpha = 58;    // inverse source alpha, source alpha
}  // namespace BlendCode

// Options for textures created afterwards.
namespace TextureOptionCode {
inline constexpr int ClampOn = 8;
inline constexpr int ClampOff = 9;
inline constexpr int DitherOn = 11;
inline constexpr int DitherOff = 12;
inline constexpr int MipmapsOn = 15;
inline constexpr int MipmapsOff = 16;
}  // namespace TextureOptionCode

namespace SecondaryTargetCode {
inline constexpr int ScreenAspectOn = 36;
inline constexpr int ScreenAspectOff = 37;
inline constexpr int CountBase = 37;  // 38..47 switch on code - 37 targets
}  // namespace SecondaryTargetCode

namespace RenderTargetCode {
inline constexpr int BackBuffer = 13;
inline constexpr int SecondaryBase = 38;  // 38 + t: secondary target t
}  // namespace RenderTargetCode

namespace LightingCode {
inline constexpr int Off = 0;
inline constexpr int On = 1;  // with a white material
}  // namespace LightingCode

namespace PresentIntervalCode {
inline constexpr int WaitForRetrace = 68;
inline constexpr int Immediate = 69;
}  // namespace PresentIntervalCode
