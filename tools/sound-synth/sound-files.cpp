/*
 * Turns a rendered Sound into Ogg Vorbis or WAVE bytes in memory and writes such bytes to disk.
 * Encoding sends the three Vorbis headers first, then the samples in chunks, then an end mark, and
 * collects finished Ogg pages after each step. The peak-matching encoder repeats this with
 * rescaled samples, decoding each result to measure it. Two small structs own the C library state,
 * so it is released on every way out, exceptions included.
 */
#include "sound-files.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace synth {
namespace {

// libvorbis's encoder state, released in reverse order of set-up.
struct VorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;

    VorbisEncoder(const Sound& sound, std::uint32_t serial, float quality) {
        vorbis_info_init(&info);
        if (vorbis_encode_init_vbr(&info, sound.channels, sampleRate, quality) != 0) {
            // The destructor does not run for an object whose constructor throws, so the one
            // structure set up so far is cleared by hand.
            vorbis_info_clear(&info);
            throw std::runtime_error("the Vorbis encoder refuses these settings");
        }
        vorbis_comment_init(&comment);
        vorbis_comment_add_tag(&comment, "ENCODER", "quillbery sound-synth");
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, static_cast<int>(serial));
    }
    ~VorbisEncoder() {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The library structures hold pointers that the destructor frees; a copy would free them
    // twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;
};

// libvorbis's decoder state; the synthesis half exists once the three headers are in.
struct VorbisDecoder {
    ogg_sync_state sync;
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // These two flags tell the destructor which parts were set up, since decoding can throw before
    // the stream or the synthesis half exists.
    bool streamOpen = false;
    bool synthesisOpen = false;

    VorbisDecoder() {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisDecoder() {
        if (synthesisOpen) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        if (streamOpen) ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        ogg_sync_clear(&sync);
    }
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;
};

// A page only points into libogg's buffers, so its bytes are copied out before the next call on
// the stream can reuse them.
void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Moves whatever the encoder has ready through its three stages: blocks of samples, packets,
// pages. A chunk may yield no block or several, and packets that do not fill a page wait in the
// stream for a later call or the final flush.
void drainBlocks(VorbisEncoder& encoder, std::string& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
        // No packet is taken here, because the bitrate manager receives the block and hands out
        // the packets below.
        vorbis_analysis(&encoder.block, nullptr);
        vorbis_bitrate_addblock(&encoder.block);
        while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet) == 1) {
            ogg_stream_packetin(&encoder.stream, &packet);
            while (ogg_stream_pageout(&encoder.stream, &page) != 0)
                appendPage(out, page);
        }
    }
}

// Runs over the interleaved samples of all channels; an empty or silent sound gives 0.
double samplePeak(const Sound& sound) {
    double peak = 0.0;
    for (float x : sound.samples)
        peak = std::max(peak, static_cast<double>(std::abs(x)));
    return peak;
}

// Shifts instead of copying memory, so the result does not depend on the machine's byte order.
// 44100 in four bytes is 44 AC 00 00 in hex.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string encodeOggVorbis(const Sound& sound, std::uint32_t serial, float quality) {
    VorbisEncoder encoder(sound, serial, quality);
    std::string out;

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&encoder.stream, &identification);
    ogg_stream_packetin(&encoder.stream, &comments);
    ogg_stream_packetin(&encoder.stream, &codebooks);
    ogg_page page;
    // Flushing instead of waiting for full pages ends the header pages here, so audio starts on a
    // page of its own as the Ogg mapping of Vorbis requires.
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        appendPage(out, page);

    constexpr std::size_t chunkFrames = 4096;
    const auto channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t first = 0; first < sound.frames(); first += chunkFrames) {
        // The last chunk may be shorter: 10000 frames go in as 4096, 4096 and 1808.
        const std::size_t count = std::min(chunkFrames, sound.frames() - first);
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
        // Splits interleaved samples into one array a channel; in stereo, frame 5 of the right
        // channel is sample 11.
        for (std::size_t frame = 0; frame < count; ++frame)
            for (std::size_t channel = 0; channel < channels; ++channel)
                buffer[channel][frame] = sound.samples[(first + frame) * channels + channel];
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        drainBlocks(encoder, out);
    }
    // Zero frames tells libvorbis that the input has ended, which releases the samples it still
    // holds and marks the last packet.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    drainBlocks(encoder, out);
    while (ogg_stream_flush(&encoder.stream, &page) != 0)
        appendPage(out, page);
    return out;
}

// A decoded peak of 0.8 against a target of 0.708 is an error of 1.13, or about 1.06 dB, so the
// samples are divided by 1.13 and encoded again. There are at most three such rounds. Silence has
// a target of 0 and skips them, which avoids dividing by zero.
std::string encodeOggVorbisAtPeak(const Sound& sound, std::uint32_t serial, float quality) {
    const double target = samplePeak(sound);
    std::string bytes = encodeOggVorbis(sound, serial, quality);
    Sound scaled = sound;
    for (int attempt = 0; attempt < 3 && target > 0.0; ++attempt) {
        const double error = decodedPeak(bytes) / target;
        if (std::abs(20.0 * std::log10(error)) <= 0.25) break;
        // The correction builds on the samples already scaled, because the measured bytes were
        // made from them.
        for (float& x : scaled.samples)
            x = static_cast<float>(x / error);
        bytes = encodeOggVorbis(scaled, serial, quality);
    }
    return bytes;
}

double decodedPeak(const std::string& oggVorbis) {
    VorbisDecoder decoder;
    char* buffer = ogg_sync_buffer(&decoder.sync, static_cast<long>(oggVorbis.size()));
    std::memcpy(buffer, oggVorbis.data(), oggVorbis.size());
    ogg_sync_wrote(&decoder.sync, static_cast<long>(oggVorbis.size()));

    double peak = 0.0;
    int headers = 0;
    ogg_page page;
    while (ogg_sync_pageout(&decoder.sync, &page) == 1) {
        if (!decoder.streamOpen) {
            // The serial number is read from the first page, as the decoder does not know it
            // beforehand.
            ogg_stream_init(&decoder.stream, ogg_page_serialno(&page));
            decoder.streamOpen = true;
        }
        ogg_stream_pagein(&decoder.stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&decoder.stream, &packet) == 1) {
            // The first three packets are headers and carry no audio; the synthesis state can only
            // be set up from all of them.
            if (headers < 3) {
                if (vorbis_synthesis_headerin(&decoder.info, &decoder.comment, &packet) != 0)
                    throw std::runtime_error("not a Vorbis stream");
                if (++headers == 3) {
                    vorbis_synthesis_init(&decoder.dsp, &decoder.info);
                    vorbis_block_init(&decoder.dsp, &decoder.block);
                    decoder.synthesisOpen = true;
                }
                continue;
            }
            if (vorbis_synthesis(&decoder.block, &packet) == 0)
                vorbis_synthesis_blockin(&decoder.dsp, &decoder.block);
            float** pcm = nullptr;
            int frames = 0;
            while ((frames = vorbis_synthesis_pcmout(&decoder.dsp, &pcm)) > 0) {
                // Decoded floats are not clipped, so the peak can come out above 1.
                for (int channel = 0; channel < decoder.info.channels; ++channel)
                    for (int frame = 0; frame < frames; ++frame)
                        peak = std::max(peak, static_cast<double>(std::abs(pcm[channel][frame])));
                // Marks the frames as consumed; without it the loop would be given the same ones
                // again and never end.
                vorbis_synthesis_read(&decoder.dsp, frames);
            }
        }
    }
    // Reached when the data runs out before the headers are complete, as with bytes that hold no
    // Ogg page.
    if (headers < 3) throw std::runtime_error("not a Vorbis stream");
    return peak;
}

std::string encodeWave(const Sound& sound) {
    const auto channels = static_cast<std::uint32_t>(sound.channels);
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the data.
    appendLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 1, 2); // integer PCM
    appendLittleEndian(out, channels, 2);
    appendLittleEndian(out, sampleRate, 4);
    // Bytes a second, then bytes a frame: 176400 and 4 for stereo at 44.1 kHz.
    appendLittleEndian(out, sampleRate * channels * 2, 4);
    appendLittleEndian(out, channels * 2, 2);
    appendLittleEndian(out, 16, 2);
    out += "data";
    appendLittleEndian(out, dataBytes, 4);
    for (float sample : sound.samples) {
        // Clamping first keeps loud samples from wrapping to the opposite sign. The range is
        // symmetric, -32767 to 32767, and 0.5 becomes 16384.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        appendLittleEndian(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream stream(file, std::ios::binary);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out the buffered bytes, so the check has to come after it to catch a failure
    // at that point. An existing file is replaced.
    stream.close();
    if (!stream) throw std::runtime_error("cannot write " + file.string());
}

} // namespace synth
