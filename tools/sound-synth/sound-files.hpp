#pragma once

#include "dsp.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace synth {

// Ogg Vorbis bytes, variable bit rate at `quality` (libvorbisenc's -0.1 to 1 scale). The same sound
// and serial number give the same bytes. Throws std::runtime_error when the encoder refuses.
std::string encodeOggVorbis(const Sound& sound, std::uint32_t serial, float quality = 0.5f);

// As encodeOggVorbis, but the decoded peak matches the sound's own peak within 0.25 dB: the codec's
// noise lifts the peaks of noisy, bright sounds by up to a few dB, so the sound is encoded, the
// result decoded and measured, and the sound encoded again scaled by the difference.
std::string encodeOggVorbisAtPeak(const Sound& sound, std::uint32_t serial, float quality = 0.5f);

// Largest sample magnitude of Ogg Vorbis bytes, decoded by libvorbis. Throws std::runtime_error
// when the bytes are not a Vorbis stream.
double decodedPeak(const std::string& oggVorbis);

// RIFF WAVE bytes, 16-bit signed PCM.
std::string encodeWave(const Sound& sound);

// Writes `bytes` to `file`. Throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& file, const std::string& bytes);

} // namespace synth
