// The older integer depth bias in terms of the float one.
#pragma once

// One bias level pulls a surface one 16-bit depth step nearer: level n is the
// depth bias -n / 65536.
inline float d3d_depth_bias_from_level(double level) { return static_cast<float>(-level / 65536.0); }
