/*
 * Builds small media files in a scratch directory, opens each with CreateMediaSource and checks
 * what the source then reports about tags, chapters and subtitle tracks. A test writes its file
 * from a recipe, asks the opened filter for one interface through As, and compares that
 * interface's answers with a table or with the recipe. The file has to be complete before the
 * source is created, as the source is given only its path. Texts come back as BSTRs that the test
 * owns and releases with SysFreeString.
 */
#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/extended_seeking.h"
#include "platform/dshow/media_content.h"
#include "platform/media/source/media_source.h"
#include "platform/media/source/media_tracks.h"
#include "tests/support/chaptered_media.h"
#include "tests/support/film_media.h"
#include "tests/support/test_media.h"

namespace {

// A 400,000-character comment once froze the player's window for half a minute.
TEST(MediaSource, LongTagTextsAreCutTo4096CodeUnitsNeverInsideASurrogatePair) {
    // The character takes four bytes in this UTF-8 text but two code units in the title handed
    // out, and the limit counts the latter.
    const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600: two code units
    struct Case {
        const char* name;
        std::string title;
        std::u16string expected;
    };
    // With 4095 letters before it, the pair would fill units 4096 and 4097, so it is dropped whole
    // and 4095 units remain. With 4094 before it, the pair ends exactly at 4096 and stays, and
    // only the "e" after it is cut.
    const Case cases[] = {
        {"short", "Song", u"Song"},
        {"exactly the limit", std::string(4096, 'a'), std::u16string(4096, u'a')},
        {"400,000 characters", std::string(400000, 'b'), std::u16string(4096, u'b')},
        {"pair across the limit", std::string(4095, 'c') + grin, std::u16string(4095, u'c')},
        {"pair before the limit", std::string(4094, 'd') + grin + "e", std::u16string(4094, u'd') + u"\U0001F600"},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        MediaRecipe recipe = AudioRecipe("wav", "pcm_s16le", "", 8000, 1, 0.1);
        recipe.tags = {{"title", c.title}};
        std::string error;
        ASSERT_TRUE(WriteTestMedia(scratch.File("tagged.wav"), recipe, &error)) << error;
        const std::string path = scratch.File("tagged.wav");
        ComPtr<IBaseFilter> source;
        // Copying byte by byte into char16_t widens the path correctly only while it is plain
        // ASCII, so scratch names must stay so. The other tests here open their files the same
        // way.
        ASSERT_EQ(CreateMediaSource(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK) << c.name;
        ComPtr<IAMMediaContent> content;
        ASSERT_EQ(source.As(IID_IAMMediaContent, &content), S_OK);
        BSTR title = nullptr;
        ASSERT_EQ(content->get_Title(&title), S_OK) << c.name;
        // Comparing inside EXPECT_TRUE makes a failure print the case and the length, not two
        // texts of thousands of characters.
        EXPECT_TRUE(std::u16string(title, SysStringLen(title)) == c.expected) << c.name << ": " << SysStringLen(title);
        SysFreeString(title);
    }
}

// Any tag by its name, for the file itself: the album and the track number of a song.
TEST(MediaSource, NamedParametersAreTheFilesTagsByName) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("song.flac");
    MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", 8000, 1, 0.1);
    recipe.tags = {{"album", "Quiet album"}, {"track", "3/12"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CreateMediaSource(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK);
    ComPtr<IAMMediaContent2> content;
    ASSERT_EQ(source.As(IID_IAMMediaContent2, &content), S_OK);
    // Entry 0 is the file itself and the only one here, so entry 1 is an invalid argument even for
    // a tag the file has. Names match whatever their case, and a tag the file lacks gives an
    // error, not an empty text.
    const struct {
        LONG entry;
        const char16_t* name;
        HRESULT result;
        std::u16string value;
    } cases[] = {
        {0, u"album", S_OK, u"Quiet album"},
        {0, u"ALBUM", S_OK, u"Quiet album"},
        {0, u"track", S_OK, u"3/12"},
        {0, u"composer", VFW_E_NOT_FOUND, u""},
        {1, u"album", E_INVALIDARG, u""},
    };
    for (const auto& c : cases) {
        BSTR name = SysAllocString(c.name);
        // Starts as a non-null address that is no string, so the null check after a failed call
        // proves that the call itself cleared the value.
        BSTR value = reinterpret_cast<BSTR>(&scratch);
        // A narrow copy of the name for the failure message; the names are ASCII, so no character
        // is lost.
        const std::u16string label = c.name;
        EXPECT_EQ(content->get_MediaParameter(c.entry, name, &value), c.result) << std::string(label.begin(), label.end());
        if (c.result == S_OK) {
            EXPECT_TRUE(std::u16string(value, SysStringLen(value)) == c.value);
        } else {
            EXPECT_EQ(value, nullptr) << "a failure hands out nothing";
        }
        // SysFreeString accepts null, so the failed cases can pass through here as well.
        SysFreeString(value);
        SysFreeString(name);
    }
    EXPECT_EQ(content->get_MediaParameter(0, nullptr, nullptr), E_POINTER);
}

// The marks are the chapters' starts in the media's time, as the file's metadata file gave
// them; a file without chapters has none.
TEST(MediaSource, MarksAreTheStartsOfTheFilesChapters) {
    ScratchDirectory scratch;
    // These times are exact in binary, which lets the marks be compared for equality below without
    // a tolerance.
    const struct {
        const char* name;
        std::vector<double> chapters;
    } cases[] = {{"chapters", {0.0, 1.25, 2.5}}, {"none", {}}};
    for (const auto& c : cases) {
        const std::string path = scratch.File(std::string(c.name) + ".mka");
        std::string error;
        ASSERT_TRUE(WriteChapteredRecording(scratch, path, 3.0, c.chapters, &error)) << error;
        ComPtr<IBaseFilter> source;
        ASSERT_EQ(CreateMediaSource(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK) << c.name;
        ComPtr<IAMExtendedSeeking> marks;
        ASSERT_EQ(source.As(IID_IAMExtendedSeeking, &marks), S_OK);
        // Starts at a value no case expects, so a call that succeeds without writing the count
        // cannot pass for a file with no chapters.
        LONG count = -1;
        ASSERT_EQ(marks->get_MarkerCount(&count), S_OK);
        ASSERT_EQ(count, static_cast<LONG>(c.chapters.size())) << c.name;
        for (LONG marker = 1; marker <= count; ++marker) {
            double seconds = -1.0;
            EXPECT_EQ(marks->GetMarkerTime(marker, &seconds), S_OK);
            // Marks count from 1 and the vector from 0: mark 2 is chapters[1], at 1.25 s.
            EXPECT_EQ(seconds, c.chapters[static_cast<size_t>(marker - 1)]) << c.name << " " << marker;
        }
        double untouched = -1.0;
        EXPECT_EQ(marks->GetMarkerTime(0, &untouched), E_INVALIDARG) << "marks count from 1";
        // One past the last mark: 4 for the file with three chapters, 1 for the file with none.
        EXPECT_EQ(marks->GetMarkerTime(count + 1, &untouched), E_INVALIDARG);
        EXPECT_EQ(untouched, -1.0);
        // In the file without chapters mark 1 does not exist either, yet E_POINTER is expected, so
        // the null pointer must be checked before the mark's number.
        EXPECT_EQ(marks->GetMarkerTime(1, nullptr), E_POINTER);
        EXPECT_EQ(marks->get_MarkerCount(nullptr), E_POINTER);
    }
}

// The subtitle tracks a film offers, and the one it starts with: a stream flagged forced, else
// one flagged default, else none of the file's but the first subtitle file beside it.
TEST(MediaSource, SubtitleTracksAreTheStreamsThenTheFilesBesideAndTheStartFollowsTheFlags) {
    // One film and what it should offer. The count covers the file's own streams and the subtitle
    // files beside it; the first track is a zero-based index into the two together, streams before
    // files, or kNoTrack.
    struct Case {
        const char* name;
        std::vector<std::pair<bool, bool>> streams;  // default, forced
        bool withVideo;
        std::vector<std::string> beside;
        LONG count;
        LONG first;
    };
    // In the "default" case two streams and film.srt make three tracks, and the flagged second
    // stream has index 1. With one unflagged stream, index 1 is the file beside instead. An
    // unflagged stream with no file beside it is still counted but not started.
    const Case cases[] = {
        {"forced before default", {{true, false}, {false, true}}, true, {}, 2, 1},
        {"default", {{false, false}, {true, false}}, true, {"film.srt"}, 3, 1},
        {"nothing flagged: the file beside", {{false, false}}, true, {"film.srt"}, 2, 1},
        {"nothing flagged, nothing beside", {{false, false}}, true, {}, 1, kNoTrack},
        {"files beside a song are no subtitles", {}, false, {"film.srt"}, 0, kNoTrack},
    };
    for (const Case& c : cases) {
        // A new directory for each case, or the film.srt of an earlier case would lie beside the
        // next film and be counted.
        ScratchDirectory scratch;
        FilmRecipe recipe;
        recipe.seconds = 0.5;
        recipe.withVideo = c.withVideo;
        recipe.audio = {Tone(300.0)};
        for (const auto& [isDefault, isForced] : c.streams) {
            TextSubtitleTrack track = TextTrack("subrip", {{0.1, 0.3, "line"}});
            track.isDefault = isDefault;
            track.isForced = isForced;
            recipe.text.push_back(track);
        }
        std::string error;
        ASSERT_TRUE(WriteFilm(scratch.File("film.mkv"), recipe, &error)) << error;
        for (const std::string& name : c.beside) {
            ASSERT_TRUE(WriteSubtitleFile(scratch.File(name), {{0.1, 0.3, "line"}}));
        }
        const std::string path = scratch.File("film.mkv");
        ComPtr<IBaseFilter> source;
        ASSERT_EQ(CreateMediaSource(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK) << c.name;
        ComPtr<IMediaTracks> tracks;
        ASSERT_EQ(source.As(IID_IMediaTracks, &tracks), S_OK);
        LONG count = -1;
        LONG first = -2;
        tracks->GetTrackCount(kSubtitleTracks, &count);
        tracks->GetCurrentTrack(kSubtitleTracks, &first);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        ComPtr<IPin> output;
        // The pin depends on there being tracks, not on one being chosen: the film with a single
        // unflagged stream starts with kNoTrack and still has it.
        EXPECT_EQ(source->FindPin(u"Subtitles", output.Put()) == S_OK, c.count > 0) << c.name;
    }
}

// A stream answers with the language and title tagged in the film; a file beside it has its
// language read from its name and its whole file name as title.
TEST(MediaSource, SubtitleTracksSayTheirLanguageAndTitle) {
    ScratchDirectory scratch;
    FilmRecipe recipe;
    recipe.seconds = 0.5;
    recipe.audio = {Tone(300.0)};
    TextSubtitleTrack track = TextTrack("subrip", {{0.1, 0.3, "line"}});
    track.language = "fre";
    track.title = "Sous-titres";
    recipe.text = {track};
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("film.mkv"), recipe, &error)) << error;
    ASSERT_TRUE(WriteSubtitleFile(scratch.File("film.en.srt"), {{0.1, 0.3, "line"}}));
    const std::string path = scratch.File("film.mkv");
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CreateMediaSource(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK);
    ComPtr<IMediaTracks> tracks;
    ASSERT_EQ(source.As(IID_IMediaTracks, &tracks), S_OK);
    // The stream is track 0 and the file track 1. Languages are passed on as they were written, so
    // a three-letter and a two-letter code stand side by side.
    const std::pair<std::u16string, std::u16string> expected[] = {{u"fre", u"Sous-titres"}, {u"en", u"film.en.srt"}};
    for (LONG index = 0; index < 2; ++index) {
        BSTR language = nullptr;
        BSTR title = nullptr;
        ASSERT_EQ(tracks->GetTrackInfo(kSubtitleTracks, index, &language, &title), S_OK);
        EXPECT_TRUE(std::u16string(language) == expected[index].first) << index;
        EXPECT_TRUE(std::u16string(title) == expected[index].second) << index;
        SysFreeString(language);
        SysFreeString(title);
    }
    // The two tracks have indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(tracks->SelectTrack(kSubtitleTracks, 2), E_INVALIDARG);
    EXPECT_EQ(tracks->SelectTrack(kSubtitleTracks, kNoTrack), S_OK) << "subtitles can be off";
}

}  // namespace
