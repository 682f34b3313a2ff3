// What both sides of the system interface share, written once over its calls.
#include "SystemFiles.h"

bool ReadWholeInput(const std::string &path, long long limit, std::string &text)
{
    text.clear();
    InputFile file;
    if (!OpenStreamInput(path, file))
        return false;
    std::uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        const long long n = ReadInputFile(file, buffer, sizeof buffer);
        if (n < 0 || static_cast<long long>(text.size()) + n > limit) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        text.append(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(n));
    }
    CloseInputFile(file);
    return ok;
}
