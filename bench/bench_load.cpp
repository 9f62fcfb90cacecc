// Loading a large text file: the line list against std::getline into a vector of strings,
// in time (Google Benchmark) and memory (peak bytes held by the heap during one load).
//   bench_load [--file=PATH] [benchmark options]   PATH defaults to /tmp/txbench-load-200mb.txt,
//                                                  made on first use (4 million lines, 200 MB)
//   bench_load --rss=list|vector [--file=PATH]     one load in this process, prints its peak RSS
#include "editor/TxEditTextBuffer.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Times two ways of loading one text file while replaced global new and delete keep a running
// total of live heap bytes and its highest value. Each timed pass sets the peak back to the
// current total, loads, and reports how far the peak rose above it. The --rss mode skips the
// benchmark library and reads the process's peak resident memory around a single load.
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Count(void* p)
{
    const long long now = gLive += static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

std::string gFile = "/tmp/txbench-load-200mb.txt";

// 4,000,000 lines of 20 to 78 letters and blanks, LF-terminated: 200 MB on average 50 bytes a line.
void MakeFileOnce()
{
    // A readable file of that name is used as it stands, whatever it holds.
    if (std::ifstream(gFile).good())
        return;
    std::fprintf(stderr, "writing %s ...\n", gFile.c_str());
    std::ofstream out(gFile, std::ios::binary);
    std::string line;
    // The fixed seed makes every run write the same bytes.
    uint32_t seed = 12345;
    for (int i = 0; i < 4000000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int len = 20 + static_cast<int>((seed >> 8) % 59);
        line.assign(static_cast<std::size_t>(len), 'a');
        for (int k = 0; k < len; ++k)
            line[static_cast<std::size_t>(k)] = " abcdefghijklmnopqrstuvwxyz"[((seed >> (k % 24)) + static_cast<uint32_t>(k) * 7u) % 27];
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

std::size_t LoadList()
{
    TTxEditStringList lines;
    lines.LoadFromFile(gFile);
    return static_cast<std::size_t>(lines.Count());
}

std::size_t LoadVector()
{
    std::ifstream in(gFile, std::ios::binary);
    std::vector<std::string> v;
    std::string line;
    while (std::getline(in, line))
        v.push_back(line);
    return v.size();
}

template <std::size_t (*Load)()>
void BM_Load(benchmark::State& state)
{
    MakeFileOnce();
    long long peak = 0;
    for (auto _ : state) {
        const long long base = gLive.load();
        // Without this reset a pass would inherit the peak of an earlier one. With 3 MB live
        // before and a peak of 203 MB, the pass counts 200 MB.
        gPeak = base;
        benchmark::DoNotOptimize(Load());
        peak = std::max(peak, gPeak.load() - base);
    }
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
}

BENCHMARK(BM_Load<LoadList>)->Name("LineList")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Load<LoadVector>)->Name("GetlineVector")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

void* operator new(std::size_t n)
{
    // A request for zero bytes must still yield a distinct non-null pointer, hence the 1.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    Count(p);
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    // The size has to be read before the block is freed, and matches what Count added for it.
    gLive -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string rss;
    // Starts at 0 so the program name stays first in rest, where the benchmark library expects it.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--file=", 7) == 0)
            gFile = argv[i] + 7;
        else if (std::strncmp(argv[i], "--rss=", 6) == 0)
            rss = argv[i] + 6;
        else
            rest.push_back(argv[i]);
    }
    if (!rss.empty()) {
        // Made before the first reading, so memory used in writing the file is already in
        // maxrss_before_MB. The kernel's figure is a high-water mark that never falls, hence one
        // load per process.
        MakeFileOnce();
        struct rusage before;
        getrusage(RUSAGE_SELF, &before);
        // Any value other than "list" runs the vector load.
        const std::size_t n = rss == "list" ? LoadList() : LoadVector();
        struct rusage after;
        getrusage(RUSAGE_SELF, &after);
        std::printf("method=%s lines=%zu maxrss_before_MB=%.1f maxrss_MB=%.1f\n", rss.c_str(), n,
                    static_cast<double>(before.ru_maxrss) / 1024, static_cast<double>(after.ru_maxrss) / 1024);
        return 0;
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
