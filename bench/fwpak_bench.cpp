// In-process benchmarks, each beside the reference it is judged against: the builder's core
// against a copy of the same template, the key-word search against a plain read of the same
// file, one flash sequence on the simulated machine, the image classifier. The files come from
// bench/run.sh, in the directory named by FWPAK_BENCH_DIR.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Edition.h"
#include "app/ImageClassification.h"
#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/CliPlatform.h"
#include "cli/FlashSession.h"
#include "drive/sim/MachineJson.h"
#include "drive/sim/SimMachine.h"
#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "platform/NativePlatform.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"

namespace {

namespace fs = std::filesystem;
namespace files = fwpak::platform::files;
namespace flasherfile = fwpak::app::flasherfile;

fs::path BenchDirectory() {
    const char* dir = std::getenv("FWPAK_BENCH_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

fs::path TemplateOf(int64_t megabytes) {
    return BenchDirectory() / ("template-" + std::to_string(megabytes) + "M");
}

std::span<const uint8_t> KeyWord() {
    return fwpak::package::EmbeddedRegion().first(fwpak::package::kKeyWordSize);
}

void Fail(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
}

// The builder's core: BuildFlasherFile, as the command line runs it.
void BuilderCore(benchmark::State& state) {
    const fs::path dir = BenchDirectory();
    const auto platform = fwpak::platform::MakeNativePlatform();
    const auto database = flasherfile::ReadModelDatabase(dir / "Fwpak.INI", *platform);
    if (!database.Ok()) return Fail(state, database.error);
    const fs::path out = dir / "out-core";
    fs::create_directories(out);
    flasherfile::FlasherBuildRequest request{TemplateOf(state.range(0)), KeyWord(),
                                             flasherfile::NormalisedForPackage(database.models[0]),
                                             dir / "A1B3.BIN", out};
    for (auto _ : state) {
        const auto built = flasherfile::BuildFlasherFile(request, nullptr);
        if (!built.complete) return Fail(state, built.message);
    }
}

// The reference: the standard library's copy of the same template.
void InProcessCopy(benchmark::State& state) {
    const fs::path out = BenchDirectory() / "out-copy";
    fs::create_directories(out);
    for (auto _ : state) {
        std::error_code error;
        fs::copy_file(TemplateOf(state.range(0)), out / "copy",
                      fs::copy_options::overwrite_existing, error);
        if (error) return Fail(state, error.message());
    }
}

fs::path SearchFileOf(int64_t megabytes) {
    return BenchDirectory() / ("search-" + std::to_string(megabytes) + "M");
}

// The key-word search through its window, over a file whose key-word is its last bytes.
void KeyWordSearch(benchmark::State& state) {
    files::InputFile file;
    if (auto why = file.Open(SearchFileOf(state.range(0)), files::kProgramLimit); !why.empty()) {
        return Fail(state, why);
    }
    for (auto _ : state) {
        const auto scan = flasherfile::FindKeyWordInFile(file, KeyWord());
        if (!scan.position) return Fail(state, "no key-word");
        benchmark::DoNotOptimize(scan);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.Size()));
}

// The reference: reading the same file through the same window, looking at nothing.
void PlainRead(benchmark::State& state) {
    files::InputFile file;
    if (auto why = file.Open(SearchFileOf(state.range(0)), files::kProgramLimit); !why.empty()) {
        return Fail(state, why);
    }
    const auto window = std::make_unique_for_overwrite<uint8_t[]>(flasherfile::kKeyWordWindow);
    for (auto _ : state) {
        for (uint64_t at = 0; at < file.Size(); at += flasherfile::kKeyWordWindow) {
            const auto got = file.ReadAt(at, std::span(window.get(), flasherfile::kKeyWordWindow));
            benchmark::DoNotOptimize(got);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.Size()));
}

// One flash of A1B3.EXE on the example machine, as fwpak-cli flash --sim --yes runs it, from
// reading the flasher's region to the end of the session.
void FlashSequence(benchmark::State& state) {
    const fs::path dir = BenchDirectory();
    const auto platform = fwpak::platform::MakeNativePlatform();
    for (auto _ : state) {
        const auto read = flasherfile::ReadProgramFile(dir / "A1B3.EXE", KeyWord(),
                                                       flasherfile::RegionExtent::ImageArea, false);
        if (!read.Ok()) return Fail(state, read.error);
        auto machine = fwpak::drive::sim::LoadMachineJson((dir / "machine.json").string());
        if (!machine.Ok()) return Fail(state, machine.error);
        fwpak::drive::sim::SimMachine transport(std::move(machine.drives));
        fwpak::cli::CliPlatform cliPlatform(*platform, true);
        std::ostringstream out;
        std::istringstream in;
        fwpak::ui::terminal::TerminalBackend backend(out, in, {true, true, false});
        const auto result =
            fwpak::cli::RunFlashSession({read.file->Package(), transport, cliPlatform,
                                         fwpak::app::FirstEdition(), backend, out});
        if (result.exitCode != 0) return Fail(state, "the flash did not complete");
    }
}

void Classifier(benchmark::State& state) {
    const auto image = files::ReadWholeFile(BenchDirectory() / "A1C5.BIN", files::kImageFileLimit);
    if (!image.Ok()) return Fail(state, image.error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fwpak::app::ClassifyImage(image.bytes));
    }
}

}  // namespace

BENCHMARK(BuilderCore)->Arg(2)->Arg(9)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(InProcessCopy)->Arg(2)->Arg(9)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyWordSearch)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRead)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(FlashSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(Classifier)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
