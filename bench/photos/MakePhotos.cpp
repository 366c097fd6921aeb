// SPDX-License-Identifier: MIT
// Writes the 24-megapixel photographs of the JPEG benchmarks (the same bytes bench_jpeg makes
// for its stepping and "Apri" cases) into a folder, for the measurements taken from outside
// the program: bench_photos FOLDER writes FOLDER/6000x4000-<seed>.jpg for seeds 1, 2, 3, 5.

#include "support/PhotoMaker.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const unsigned seed : {1u, 2u, 3u, 5u}) {
        const std::string path = std::string(argv[1]) + "/6000x4000-" + std::to_string(seed) + ".jpg";
        const std::vector<uint8_t> bytes = MakePhotoJpeg(6000, 4000, TPhotoKind::Photo, false, seed);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
