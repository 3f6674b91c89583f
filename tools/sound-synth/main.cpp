// sound-synth: writes the game's synthesised sounds.
//
//   sound-synth --list                 prints the resource path of every sound, one a line
//   sound-synth PATH OUTFILE           writes the sound at resource path PATH to OUTFILE
//
// The output is written beside OUTFILE first and renamed into place, so an interrupted run never
// leaves a truncated file that looks up to date. Exit status 0 on success, 1 on any failure.

#include "sound-files.hpp"
#include "sound-table.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Fixed per path, so that every build writes identical files.
std::uint32_t streamSerial(std::string_view path) {
    std::uint32_t hash = 2166136261u;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

int usage() {
    std::cerr << "usage: sound-synth --list\n"
                 "       sound-synth PATH OUTFILE\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const synth::SoundRecipe& recipe : synth::soundTable())
            std::cout << recipe.path << '\n';
        return 0;
    }
    if (argc != 3) return usage();

    const std::string_view path = argv[1];
    const synth::SoundRecipe* recipe = synth::findSound(path);
    if (recipe == nullptr) {
        std::cerr << "sound-synth: no sound is made for \"" << path << "\"\n";
        return 1;
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::path partial = output;
    partial += ".partial";
    try {
        const synth::Sound sound = recipe->render();
        if (path.ends_with(".wav"))
            synth::writeFile(partial, synth::encodeWave(sound));
        else if (path.ends_with(".ogg"))
            synth::writeFile(partial, synth::encodeOggVorbisAtPeak(sound, streamSerial(path)));
        else
            throw std::runtime_error("unknown sound format");
        std::filesystem::rename(partial, output);
    } catch (const std::exception& error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        std::cerr << "sound-synth: " << path << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
