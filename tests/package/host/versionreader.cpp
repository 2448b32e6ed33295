// Reads a file's version resource with the system's own functions and prints it:
//   version-reader FILE NAME...
// "fixed FILEVERSION PRODUCTVERSION TYPE" from the fixed information, "translation LLLLCCCC",
// then "NAME=VALUE" for each NAME of the first translation's strings. Exits 1 when the file has
// no version resource or a NAME is missing.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

void printUtf8(const wchar_t *text)
{
    char bytes[1024];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr) > 0)
        std::fputs(bytes, stdout);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    std::vector<unsigned char> block(size ? size : 1);
    if (!size || !GetFileVersionInfoW(argv[1], 0, size, block.data()))
        return 1;

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != 0xFEEF04BD)
        return 1;
    const auto part = [](DWORD value, int shift) { return unsigned(value >> shift & 0xFFFF); };
    std::printf("fixed %u.%u.%u.%u %u.%u.%u.%u %u\n", part(fixed->dwFileVersionMS, 16),
                part(fixed->dwFileVersionMS, 0), part(fixed->dwFileVersionLS, 16),
                part(fixed->dwFileVersionLS, 0), part(fixed->dwProductVersionMS, 16),
                part(fixed->dwProductVersionMS, 0), part(fixed->dwProductVersionLS, 16),
                part(fixed->dwProductVersionLS, 0), unsigned(fixed->dwFileType));

    WORD *translation = nullptr;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &length) ||
        length < 4)
        return 1;
    std::printf("translation %04X%04X\n", unsigned(translation[0]), unsigned(translation[1]));
    for (int i = 2; i < argc; ++i) {
        wchar_t path[256];
        _snwprintf(path, 256, L"\\StringFileInfo\\%04X%04X\\%ls", translation[0], translation[1],
                   argv[i]);
        path[255] = 0;
        wchar_t *value = nullptr;
        if (!VerQueryValueW(block.data(), path, reinterpret_cast<void **>(&value), &length))
            return 1;
        printUtf8(argv[i]);
        std::fputc('=', stdout);
        printUtf8(value);
        std::fputc('\n', stdout);
    }
    return 0;
}
