// Sound files the game reads: the canonical 44-byte WAVE (16-bit PCM, no
// other chunk) and Ogg Vorbis with a fixed stream serial, so the same samples
// always give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> wave_file(const std::vector<int16_t>& samples, int channels, int rate);
// Mono or interleaved stereo samples; quality as libvorbisenc's VBR (-0.1..1).
std::vector<uint8_t> ogg_vorbis_file(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     int serial);
