// What the benchmarks share: the big file of C headers and the main window set up as it runs.
#pragma once
#include "app/vy_syn.h"
#include "app/window/vy_main.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The headers under /usr/include concatenated again and again up to size bytes, written once:
// an existing file is taken as it is.
inline void WriteHeaderFile(const std::string& name, std::uintmax_t size)
{
    if (std::ifstream(name).good())
        return;
    std::fprintf(stderr, "writing %s ...\n", name.c_str());
    std::ofstream out(name, std::ios::binary);
    std::uintmax_t written = 0;
    std::string bytes;
    while (written < size) {
        const std::uintmax_t before = written;
        for (const auto& e : std::filesystem::recursive_directory_iterator(
                 "/usr/include", std::filesystem::directory_options::skip_permission_denied)) {
            if (!e.is_regular_file() || e.path().extension() != ".h")
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(bytes.size(), size - written));
            out.write(bytes.data(), static_cast<std::streamsize>(n));
            written += n;
            if (written >= size)
                break;
        }
        if (written == before)
            break; // no headers at all
    }
}

// The program's main window with its highlighter registry, shown at 1280x800, its settings in a
// folder of its own that goes with it.
class TBenchMainWindow {
public:
    explicit TBenchMainWindow(const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return;
        }
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        module_ = std::make_unique<TdmEditModule>();
        window_ = std::make_unique<TwTessivoMain>();
        window_->resize(1280, 800);
        window_->show();
    }
    ~TBenchMainWindow()
    {
        if (window_)
            window_->close();
        window_.reset();
        module_.reset();
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    TBenchMainWindow(const TBenchMainWindow&) = delete;
    TBenchMainWindow& operator=(const TBenchMainWindow&) = delete;
    // Null when the temporary folder could not be made.
    TwTessivoMain* Window() const { return window_.get(); }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<TdmEditModule> module_;
    std::unique_ptr<TwTessivoMain> window_;
};
