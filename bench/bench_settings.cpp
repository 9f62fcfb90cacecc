// Settings writes: 1,000 single writes against the same writes inside BeginUpdate/EndUpdate, each
// run on a fresh settings file that is written when the object goes; and, for comparison, the
// same writes through a store that writes the file after every change.
//   bench_settings [benchmark options]
#include "shared/kl_ini.h"
#include <benchmark/benchmark.h>
#include <QDir>
#include <QTemporaryDir>
#include <string>

namespace {

constexpr int kWrites = 1000;

void Write(TIniFile& ini)
{
    for (int i = 0; i < kWrites; ++i)
        ini.WriteString("History", "Item" + std::to_string(i % 100), "C:\\Projekte\\Datei" + std::to_string(i) + ".pas");
}

enum Mode { Single, Batched, WriteThrough };

void Run(benchmark::State& state, Mode mode)
{
    QTemporaryDir dir(QDir::tempPath() + "/bench-settings-XXXXXX");
    int n = 0;
    for (auto _ : state) {
        const std::string name = dir.path().toStdString() + "/s" + std::to_string(n++) + ".ini";
        TkvIniFile ini(name, 0);
        if (mode == WriteThrough) {
            ini.SetDeferredWrites(false);
            ini.SetWriteThrough(true);
        }
        if (mode == Batched)
            ini.BeginUpdate();
        Write(ini);
        if (mode == Batched)
            ini.EndUpdate();
    }
    state.counters["writes"] = kWrites;
}

void BM_SingleWrites(benchmark::State& state) { Run(state, Single); }
void BM_BatchedWrites(benchmark::State& state) { Run(state, Batched); }
void BM_WriteThroughWrites(benchmark::State& state) { Run(state, WriteThrough); }

} // namespace

BENCHMARK(BM_BatchedWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteThroughWrites)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
