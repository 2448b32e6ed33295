// pe-corrupt IMAGE DIRECTORY: writes each damaged copy of a PE image (see corruptCopies) into
// DIRECTORY, one file per damage, named after it. Used to make the fuzzing corpus.
#include "pecorruption.h"
#include "versionfixtures.h"

#include <cctype>
#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pe-corrupt IMAGE DIRECTORY\n");
        return 2;
    }
    const std::vector<unsigned char> image = readBytes(argv[1]);
    if (image.empty()) {
        std::fprintf(stderr, "pe-corrupt: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const CorruptCopy &copy : corruptCopies(image)) {
        std::string name;
        for (const char c : copy.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(copy.bytes.data()),
                  static_cast<std::streamsize>(copy.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "pe-corrupt: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
