// A load/save plug-in for the tests; what it does is chosen by the file's name (without folder).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef TX_PLUGIN_PREFIX
#define TX_PLUGIN_PREFIX "plugin:"
#endif

namespace {

std::string BaseName(const char* fileName)
{
    const std::string name = fileName;
    return name.substr(name.rfind('/') + 1);
}

} // namespace

extern "C" {

// "zero" in the name: refuses; "full": fills the whole buffer without a zero byte; else returns
// the prefix ("plugin:") followed by the file's bytes.
__attribute__((visibility("default"))) int32_t PSP_LoadFromFile(const char* fileName, char* buffer, int32_t size)
{
    const std::string name = BaseName(fileName);
    if (name.find("zero") != std::string::npos)
        return 0;
    if (name.find("full") != std::string::npos) {
        std::memset(buffer, 'x', static_cast<std::size_t>(size));
        return 1;
    }
    std::string text = TX_PLUGIN_PREFIX;
    if (FILE* f = std::fopen(fileName, "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        std::fclose(f);
    }
    if (text.size() + 1 > static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

// "fail" in the name: writes nothing and fails; else writes "saved:" and the text.
__attribute__((visibility("default"))) int32_t PSP_SaveToFile(const char* fileName, const char* text, int32_t length)
{
    if (BaseName(fileName).find("fail") != std::string::npos)
        return 0;
    FILE* f = std::fopen(fileName, "wb");
    if (!f)
        return 0;
    std::fputs("saved:", f);
    std::fwrite(text, 1, static_cast<std::size_t>(length), f);
    return std::fclose(f) == 0 ? 1 : 0;
}
}
