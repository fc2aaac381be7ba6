// cw_soundgen CONTENT_DIR: writes every sound of the game (see SoundSynth.h) under CONTENT_DIR.
// `make sounds` runs it on the source tree's content folder.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/platform/SoundClip.h"
#include "tools/soundgen/SoundSynth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: cw_soundgen CONTENT_DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& r : cw::soundgen::Recipes()) {
        const std::filesystem::path file = root / r.file;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const std::vector<uint8_t> bytes = cw::SoundClip::EncodeWav(r.make(), cw::soundgen::kSampleRate);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "cw_soundgen: cannot write " << file.string() << "\n";
            return 1;
        }
        std::cout << file.string() << " (" << r.name << ", " << (bytes.size() - 44) / 2 << " samples)\n";
    }
    return 0;
}
