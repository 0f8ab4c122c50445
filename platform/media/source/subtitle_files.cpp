/*
 * Finds the subtitle files that lie in a media file's directory and share its base name, and lists
 * them in a fixed order of preference. Each directory entry is matched by ExtensionRank, which
 * also yields the text that the language is taken from.
 */
#include "platform/media/source/detail/subtitle_files.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <memory>

namespace {

constexpr const char* kExtensions[] = {"srt", "ass", "ssa", "vtt"};
// More files beside one film than anyone keeps; a directory of thousands does not slow the start.
constexpr size_t kMaxFiles = 32;

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

// The rank of `name`'s extension among kExtensions, or -1; `middle` receives what lies
// between "BASE." and the extension (empty, or the language part with its dot).
int ExtensionRank(const std::string& name, const std::string& base, std::string* middle) {
    // The length test comes first and keeps the index in range. The dot required after the base
    // also means that rfind below always finds one.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return -1;
    const size_t dot = name.rfind('.');
    for (int rank = 0; rank < static_cast<int>(std::size(kExtensions)); ++rank) {
        // For base "film", "film.en.SRT" gives rank 0 and the middle "en"; in "film.srt" the last
        // dot is the one after the base, so the middle is empty.
        if (strcasecmp(name.c_str() + dot + 1, kExtensions[rank]) != 0) continue;
        *middle = dot > base.size() ? name.substr(base.size() + 1, dot - base.size() - 1) : std::string();
        return rank;
    }
    return -1;
}

struct Found {
    int rank;
    SubtitleFileName file;
};

}  // namespace

std::vector<SubtitleFileName> SubtitleFilesBeside(const std::string& mediaNameBytes) {
    const size_t slash = mediaNameBytes.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : mediaNameBytes.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? mediaNameBytes : mediaNameBytes.substr(slash + 1);
    const size_t dot = fileName.rfind('.');
    // A leading dot starts a hidden file's name, not an extension: ".film" stays whole.
    const bool extended = dot != std::string::npos && dot != 0;
    const std::string base = extended ? fileName.substr(0, dot) : fileName;
    const std::string extension = extended ? fileName.substr(dot + 1) : std::string();
    std::unique_ptr<DIR, DirectoryCloser> listing(opendir(directory.c_str()));
    std::vector<Found> found;
    // A directory that cannot be opened gives an empty list. The limit counts matches in the order
    // readdir gives them, before sorting.
    while (listing && found.size() < kMaxFiles) {
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        std::string middle;
        // The media file may itself have a subtitle extension, and is not listed beside itself.
        const int rank = name == fileName ? -1 : ExtensionRank(name, base, &middle);
        if (rank < 0) continue;
        const std::string path = slash == std::string::npos ? name : directory + name;
        // "film.mkv.srt" names the film whole: no language.
        if (!extension.empty() && strcasecmp(middle.c_str(), extension.c_str()) == 0) middle.clear();
        // Only the part before the first dot is the language: "en.forced" gives "en".
        found.push_back({rank, {path, name, middle.substr(0, middle.find('.'))}});
    }
    // Extension order comes first, then files without a language, then the name: film.srt,
    // film.de.srt, film.en.srt, film.ass. The result does not hang on readdir's order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const bool aPlain = a.file.language.empty();
        const bool bPlain = b.file.language.empty();
        if (a.rank != b.rank) return a.rank < b.rank;
        if (aPlain != bPlain) return aPlain;
        return a.file.name < b.file.name;
    });
    std::vector<SubtitleFileName> files;
    for (Found& entry : found) files.push_back(std::move(entry.file));
    return files;
}
