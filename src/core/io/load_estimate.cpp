#include "io/load_estimate.h"

#include <algorithm>

namespace segvane::core {

std::uint64_t EstimatedLoadBytes(std::uint64_t size, std::string_view sample) {
    if (sample.empty()) return size;
    std::uint64_t breaks = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // CR LF and LF CR are one break; a lone CR or LF is one too.
        if (sample[i] != '\r' && sample[i] != '\n') continue;
        ++breaks;
        if (i + 1 < sample.size() && (sample[i + 1] == '\r' || sample[i + 1] == '\n') &&
            sample[i + 1] != sample[i]) {
            ++i;
        }
    }
    if (breaks == 0) return size < sample.size() ? size : 2 * size;
    // breaks * size / sample size, without overflowing for any file that fits on a disk.
    const std::uint64_t sampled = sample.size();
    const std::uint64_t lines = breaks * (size / sampled) + breaks * (size % sampled) / sampled + 1;
    return size + lines * kLoadBytesPerLine;
}

std::optional<std::uint64_t> EstimatedLoadBytes(FileSystem& files, const std::string& path,
                                                std::uint64_t size) {
    FileSystem::Handle handle{};
    if (files.OpenForReading(path, handle) != 0) return std::nullopt;
    std::string sample(static_cast<std::size_t>(std::min<std::uint64_t>(size, kLoadSampleBytes)),
                       '\0');
    std::size_t filled = 0;
    int error = 0;
    while (filled < sample.size()) {
        std::size_t read = 0;
        error = files.Read(handle, sample.data() + filled, sample.size() - filled, read);
        if (error != 0 || read == 0) break;
        filled += read;
    }
    files.Close(handle);
    if (error != 0) return std::nullopt;
    sample.resize(filled);
    return EstimatedLoadBytes(size, sample);
}

}  // namespace segvane::core
