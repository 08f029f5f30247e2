// gen_content: writes every map, model, texture, picture and sound of the
// game into a data folder.
//
//   gen_content [--out DIR] [--only maps|models|textures|graphics|sounds]
//
// DIR defaults to the project's data folder. --only may be given more than
// once to pick several parts. Exit codes: 0 done, 1 a file could not be
// written (or a generated layout broke a rule), 2 bad arguments. The parts
// report failures by throwing (std::runtime_error with the file name).

#include "utils/DataDir.h"
#include "Content.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Part {
    const char* name;
    void (*generate)(const std::string& dataDir);
};

constexpr Part parts[] = {
    {"maps", content::generateMaps},
    {"models", content::generateModels},
    {"textures", content::generateTextures},
    {"graphics", content::generateGraphics},
    {"sounds", content::generateSounds},
};

constexpr int exitWriteFailed = 1;
constexpr int exitBadArguments = 2;

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gen_content [--out DIR] [--only maps|models|textures|graphics|sounds]\n"
                 "  --out DIR    data folder to write into (default: %s)\n"
                 "  --only PART  generate only this part (may be repeated)\n",
                 installedDataDir().c_str());
}

int badArguments(const char* message, const char* detail) {
    std::fprintf(stderr, "gen_content: %s%s\n", message, detail);
    printUsage(stderr);
    return exitBadArguments;
}

const Part* findPart(const std::string& name) {
    for (const Part& part : parts) {
        if (name == part.name) return &part;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::string outDir = installedDataDir();
    bool outGiven = false;
    std::vector<const Part*> selected;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        }
        if (arg == "--out") {
            if (i + 1 >= argc) return badArguments("--out needs a folder", "");
            if (outGiven) return badArguments("--out given twice", "");
            outDir = argv[++i];
            outGiven = true;
            if (outDir.empty()) return badArguments("--out needs a folder", "");
        } else if (arg == "--only") {
            if (i + 1 >= argc) return badArguments("--only needs a part name", "");
            const Part* part = findPart(argv[++i]);
            if (!part) return badArguments("unknown part: ", argv[i]);
            bool already = false;
            for (const Part* p : selected) already = already || p == part;
            if (!already) selected.push_back(part);
        } else {
            return badArguments("unknown argument: ", argv[i]);
        }
    }
    if (outDir.empty()) return badArguments("no data folder beside the program; name one with --out DIR", "");
    if (selected.empty()) {
        for (const Part& part : parts) selected.push_back(&part);
    }

    // Every part expects all subfolders to exist.
    for (const Part& part : parts) {
        const std::filesystem::path folder = std::filesystem::path(outDir) / part.name;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "gen_content: cannot create folder %s: %s\n", folder.string().c_str(),
                         error ? error.message().c_str() : "not a folder");
            return exitWriteFailed;
        }
    }

    for (const Part* part : selected) {
        try {
            part->generate(outDir);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gen_content: %s failed: %s\n", part->name, e.what());
            return exitWriteFailed;
        }
        std::printf("gen_content: %s written to %s/%s\n", part->name, outDir.c_str(), part->name);
    }
    return 0;
}
