// make_fuzz_seeds DIRECTORY: writes the fuzz target's seed corpus, made by the same recipes
// as the tests: a few short good files of each kind the player meets, and every case of the
// broken-file corpus.
#include <cstdio>
#include <string>

#include "tests/support/broken_media.h"
#include "tests/support/film_media.h"
#include "tests/support/test_media.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    MediaRecipe movie = AudioRecipe("mp4", "aac", "", 22050, 2, 0.3);
    movie.withVideo = true;
    movie.videoWidth = 32;
    movie.videoHeight = 16;
    MediaRecipe tagged = AudioRecipe("flac", "flac", "s16", 8000, 1, 0.2);
    tagged.tags = {{"title", "Seed"}, {"artist", "Lumora"}};
    const std::pair<const char*, MediaRecipe> good[] = {
        {"good.wav", AudioRecipe("wav", "pcm_s16le", "", 8000, 2, 0.2)},
        {"good_u8.wav", AudioRecipe("wav", "pcm_u8", "", 8000, 1, 0.2)},
        {"good_float.wav", AudioRecipe("wav", "pcm_f32le", "", 8000, 6, 0.1)},
        {"good.flac", tagged},
        {"good.ogg", AudioRecipe("ogg", "libvorbis", "", 22050, 2, 0.3)},
        {"good.mp3", AudioRecipe("mp3", "libmp3lame", "", 22050, 2, 0.3)},
        {"good.mp4", movie},
    };
    int failures = 0;
    for (const auto& [name, recipe] : good) {
        std::string error;
        if (!EncoderAvailable(recipe.audioEncoder)) continue;
        if (!WriteTestMedia(directory + "/" + name, recipe, &error)) {
            std::fprintf(stderr, "make_fuzz_seeds: %s: %s\n", name, error.c_str());
            ++failures;
        }
    }
    // A film with subtitles of each kind: text with a style, and a DVB picture.
    FilmRecipe film;
    film.seconds = 0.4;
    film.width = 32;
    film.height = 16;
    film.audio = {Tone(300.0, "eng", "", true), Tone(900.0, "ger")};
    film.text = {TextTrack("ass", {{0.1, 0.3, "{\\c&H00FF00&}line"}})};
    BitmapSubtitleTrack pictures;
    pictures.pictures = {SubtitlePicture{0.1, 0.3, 10, 500, 40, 20, 0xFFFF0000}};
    film.bitmaps = {pictures};
    std::string error;
    if (!WriteFilm(directory + "/good_subtitles.mkv", film, &error)) {
        std::fprintf(stderr, "make_fuzz_seeds: good_subtitles.mkv: %s\n", error.c_str());
        ++failures;
    }
    for (const BrokenInput& input : BrokenInputs()) {
        if (!WriteBytes(directory + "/" + input.name, input.bytes)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
