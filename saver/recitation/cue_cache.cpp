#include "recitation/cue_cache.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "tavrin/core/files.h"

namespace tavrin::saver {

namespace {

// Bump when the analysis changes what it finds: older files are then
// analysed again.
constexpr const char* kHeader = "tavrin-cues 6";
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& path, const char* mode) { return File(core::open_file(path, mode), &std::fclose); }

std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string PathIn(const std::string& folder, const std::string& name) {
    char sep = folder.find('\\') != std::string::npos ? '\\' : '/';
    return folder + sep + name;
}

}  // namespace

std::string RecordingKey::file_name() const { return Hex(hash) + Hex(size) + ".cues"; }

std::optional<RecordingKey> KeyOfRecording(const std::string& path, const std::atomic<bool>& cancel) {
    File f = Open(path, "rb");
    if (!f) return std::nullopt;
    RecordingKey key{0xcbf29ce484222325ull, 0};
    std::vector<unsigned char> buf(1 << 16);
    std::size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), f.get())) > 0) {
        if (cancel) return std::nullopt;
        // FNV-1a over 8-byte words, then the bytes left: a few hundred
        // megabytes a second, so that even a huge file costs little.
        std::size_t i = 0;
        for (; i + 8 <= got; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, buf.data() + i, 8);
            key.hash = (key.hash ^ word) * kFnvPrime;
        }
        for (; i < got; ++i) key.hash = (key.hash ^ buf[i]) * kFnvPrime;
        key.size += got;
    }
    if (std::ferror(f.get())) return std::nullopt;
    return key;
}

std::optional<CachedCues> ReadCachedCues(const std::string& folder, const RecordingKey& key, int rows) {
    File f = Open(PathIn(folder, key.file_name()), "rb");
    if (!f) return std::nullopt;
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f.get()));
    std::istringstream in(text);
    std::string header, key_word, key_text;
    std::getline(in, header);
    if (header != kHeader) return std::nullopt;
    in >> key_word >> key_text;
    if (key_word != "key" || key_text != key.file_name()) return std::nullopt;
    CachedCues cues;
    std::string word;
    in >> word >> cues.confidence;
    if (!in || word != "confidence" || !(cues.confidence >= 0 && cues.confidence <= 1)) return std::nullopt;
    double t;
    while (static_cast<int>(cues.seconds.size()) < rows && in >> t) {
        if (!(t >= 0) || (!cues.seconds.empty() && t < cues.seconds.back())) return std::nullopt;
        cues.seconds.push_back(t);
    }
    in >> word;
    if (static_cast<int>(cues.seconds.size()) != rows || word != "end") return std::nullopt;
    return cues;
}

bool WriteCachedCues(const std::string& folder, const RecordingKey& key, const CachedCues& cues) {
    if (!core::make_folders(folder)) return false;
    // A name no other writer uses, then one step into place.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    std::string tmp = PathIn(folder, key.file_name() + "." + Hex(static_cast<std::uint64_t>(stamp) ^ thread) + ".tmp");
    {
        File f = Open(tmp, "wb");
        if (!f) return false;
        std::fprintf(f.get(), "%s\nkey %s\nconfidence %.4f\n", kHeader, key.file_name().c_str(), cues.confidence);
        for (double t : cues.seconds) std::fprintf(f.get(), "%.3f\n", t);
        std::fprintf(f.get(), "end\n");
        if (std::fflush(f.get()) != 0 || std::ferror(f.get())) {
            f.reset();
            core::remove_file(tmp);
            return false;
        }
    }
    if (core::replace_file(tmp, PathIn(folder, key.file_name()))) return true;
    core::remove_file(tmp);
    return false;
}

namespace {

std::string ClaimPath(const std::string& folder, const RecordingKey& key) {
    return PathIn(folder, key.file_name() + ".busy");
}

}  // namespace

bool ClaimAnalysis(const std::string& folder, const RecordingKey& key) {
    if (!core::make_folders(folder)) return true;  // nowhere to agree: analyse alone
    const std::string claim = ClaimPath(folder, key);
    if (core::create_new_file(claim)) return true;
    auto age = core::file_age_seconds(claim);
    if (age && *age < kStaleClaimSeconds) return false;
    core::remove_file(claim);
    return core::create_new_file(claim);
}

void ReleaseAnalysis(const std::string& folder, const RecordingKey& key) { core::remove_file(ClaimPath(folder, key)); }

}  // namespace tavrin::saver
