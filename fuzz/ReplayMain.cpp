// The driver of a fuzz target outside libFuzzer: runs the target's entry
// function once over every file named on the command line, and over every
// file of every folder named there, in name order. It fails when it was given
// nothing to run, so that a lost corpus cannot pass as a clean one.
//
// With --check-order first, it proves that no input leaves anything for the
// next one: every world must start clean, and the inputs run again in the
// reverse order must leave behind exactly what they left the first time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Runs one input; false when it cannot be read.
bool RunFile(const std::filesystem::path &f) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
        fprintf(stderr, "replay: cannot read %s\n", f.string().c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Printed first, so that a crash names its input.
    fprintf(stderr, "replay: %s (%zu bytes)\n", f.string().c_str(), bytes.size());
    // A copy of exactly the input's size, so that reading past it is caught.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    bool checkOrder = argc > 1 && std::string(argv[1]) == "--check-order";
    for (int i = checkOrder ? 2 : 1; i < argc; i++) {
        // Absolute: the targets' worlds change the working folder.
        std::error_code ec;
        fs::path p = fs::absolute(argv[i], ec);
        if (fs::is_directory(p, ec)) {
            for (const auto &e : fs::directory_iterator(p, ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        } else {
            fprintf(stderr, "replay: %s: no such file or folder\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) {
        fprintf(stderr, "replay: no inputs given\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    fuzz::SetCheckStart(checkOrder);
    std::vector<std::string> left;
    for (const fs::path &f : files) {
        if (!RunFile(f)) return 2;
        if (checkOrder) left.push_back(fuzz::WorldDigest());
    }
    if (checkOrder) {
        for (size_t i = files.size(); i-- > 0;) {
            if (!RunFile(files[i])) return 2;
            if (fuzz::WorldDigest() != left[i]) {
                fprintf(stderr, "replay: %s, run again in the reverse order, left other things behind\n",
                        files[i].string().c_str());
                fprintf(stderr, "first:\n%s\nagain:\n%s\n", left[i].c_str(), fuzz::WorldDigest().c_str());
                return 1;
            }
        }
    }
    fprintf(stderr, "replay: %zu inputs, all clean%s\n", files.size(),
            checkOrder ? ", each starting clean and leaving the same in both orders" : "");
    return 0;
}
