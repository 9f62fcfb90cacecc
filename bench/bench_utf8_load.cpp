// Loading a 200 MB German text as a document does: the UTF-8 file decoded to Windows-1252 at
// the file seam against the same text stored as Windows-1252 (detection gives up at its first
// umlaut), and both read as bytes without any detection, in the same run.
//   bench_utf8_load [--dir=FOLDER] [benchmark options]   FOLDER defaults to /tmp; the files
//   txbench-utf8-200mb.txt and txbench-1252-200mb.txt are made there on first use.
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string gDir = "/tmp";
std::string Utf8File() { return gDir + "/txbench-utf8-200mb.txt"; }
std::string AnsiFile() { return gDir + "/txbench-1252-200mb.txt"; }

// Lines of 4 to 12 words drawn from a German word list, about one umlaut or ß every 25 bytes,
// "€" and quotes now and then; LF-terminated, 200 MB as UTF-8.
void MakeFilesOnce()
{
    if (std::ifstream(Utf8File()).good() && std::ifstream(AnsiFile()).good())
        return;
    std::fprintf(stderr, "writing %s and %s ...\n", Utf8File().c_str(), AnsiFile().c_str());
    static const char* const kWords[] = {
        "Gr\xFC\xDF" "e", "\xD6l", "Stra\xDF" "e", "M\xE4" "dchen", "\xFC" "ber", "und", "der", "die", "das",
        "Haus", "Br\xFC" "cke", "sch\xF6n", "K\xE4se", "Fl\xFC" "gel", "Zeit", "immer", "\x80" "5", "\x84" "so\x93",
        "Wasser", "gr\xF6\xDF" "er", "Baum", "wei\xDF", "Ma\xDF", "Uhr", "heute", "\xC4" "rger", "Tag", "Abend"};
    constexpr std::size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
    std::ofstream utf8(Utf8File(), std::ios::binary);
    std::ofstream ansi(AnsiFile(), std::ios::binary);
    std::string line, encoded;
    uint32_t seed = 12345;
    std::size_t total = 0;
    while (total < 200u * 1000 * 1000) {
        seed = seed * 1103515245u + 12345u;
        const int words = 4 + static_cast<int>((seed >> 8) % 9);
        line.clear();
        for (int k = 0; k < words; ++k) {
            seed = seed * 1103515245u + 12345u;
            if (k > 0)
                line += ' ';
            line += kWords[(seed >> 10) % kCount];
        }
        line += '\n';
        encoded = AnsiToUtf8(line);
        ansi.write(line.data(), static_cast<std::streamsize>(line.size()));
        utf8.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
        total += encoded.size();
    }
}

template <bool Utf8, bool Detect>
void BM_Load(benchmark::State& state)
{
    MakeFilesOnce();
    const std::string file = Utf8 ? Utf8File() : AnsiFile();
    for (auto _ : state) {
        TTxEditStringList lines;
        if (Detect)
            lines.LoadFromFile(file, TUtf8Decoder());
        else
            lines.LoadFromFile(file);
        benchmark::DoNotOptimize(lines.Count());
    }
}

BENCHMARK(BM_Load<true, true>)->Name("Utf8File_Decoded")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Load<false, true>)->Name("Ansi1252File_Detected")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Load<true, false>)->Name("Utf8File_AsBytes")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Load<false, false>)->Name("Ansi1252File_AsBytes")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dir=", 6) == 0)
            gDir = argv[i] + 6;
        else
            rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
