// The engine's renderers have one pin each, found by its id alone, which proposes no type.
#include <gtest/gtest.h>

#include <string>

#include "framework/media_type_record.h"
#include "platform/com/com_ptr.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/media/audio/audio_renderer.h"
#include "platform/media/audio_file/audio_file_renderer.h"
#include "platform/media/graph/detail/graph_pins.h"
#include "platform/media/video/video_renderer.h"

namespace {

// QueryId allocates the string for the caller, so it is copied and then freed with CoTaskMemFree.
// A failure gives an empty string, which can't pass for "In".
std::u16string IdOf(IPin* pin) {
    LPWSTR id = nullptr;
    if (FAILED(pin->QueryId(&id))) return u"";
    std::u16string copy(id);
    CoTaskMemFree(id);
    return copy;
}

// One renderer of each kind: audio, video and audio file. The vector's references keep them alive
// after the local pointer to the file renderer is gone. Creation results aren't checked here; a
// null entry shows up in the tests.
std::vector<ComPtr<IBaseFilter>> Renderers() {
    std::vector<ComPtr<IBaseFilter>> renderers(3);
    CreateAudioRenderer(renderers[0].Put());
    (new VideoRenderer(nullptr))->InnerQueryInterface(IID_IBaseFilter, renderers[1].PutVoid());
    ComPtr<AudioFileRenderer> file;
    AudioFileRenderer::Create(AudioFileTarget{-1, AudioFileTypeOfName("x.wav"), {}}, &file);
    file.As(IID_IBaseFilter, &renderers[2]);
    return renderers;
}

TEST(SinglePin, EachRendererFindsItsOnePinByItsIdAlone) {
    for (const ComPtr<IBaseFilter>& renderer : Renderers()) {
        ASSERT_TRUE(renderer);
        const std::vector<ComPtr<IPin>> pins = PinsOf(renderer.Get(), PINDIR_INPUT);
        ASSERT_EQ(pins.size(), 1u);
        EXPECT_EQ(IdOf(pins[0].Get()), u"In");
        ComPtr<IPin> found;
        ASSERT_EQ(renderer->FindPin(u"In", found.Put()), S_OK);
        EXPECT_EQ(found.Get(), pins[0].Get());
        // The id must match in full and in case; "in" is refused like a wrong name.
        for (const char16_t* other : {u"in", u"Out", u"Audio Input", u""}) {
            // Starts out non-null, so the null seen afterwards was written by the failing call.
            IPin* none = pins[0].Get();
            EXPECT_EQ(renderer->FindPin(other, &none), VFW_E_NOT_FOUND);
            EXPECT_EQ(none, nullptr);
        }
        EXPECT_EQ(renderer->FindPin(u"In", nullptr), E_POINTER);
        EXPECT_EQ(renderer->FindPin(nullptr, found.Put()), E_POINTER);
    }
}

TEST(SinglePin, ARenderersPinProposesNoTypeOfItsOwn) {
    for (const ComPtr<IBaseFilter>& renderer : Renderers()) {
        ComPtr<IPin> input;
        ASSERT_EQ(renderer->FindPin(u"In", input.Put()), S_OK);
        ComPtr<IEnumMediaTypes> types;
        ASSERT_EQ(input->EnumMediaTypes(types.Put()), S_OK);
        AM_MEDIA_TYPE* type = nullptr;
        // Starts at 1 so that the 0 must come from Next, which answers S_FALSE when it delivers
        // fewer types than asked for.
        ULONG fetched = 1;
        EXPECT_EQ(types->Next(1, &type, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 0u);
        // Reached with a type only when the test has already failed; it keeps that failure from
        // leaking as well.
        if (type != nullptr) DestroyTaskType(type);
    }
}

}  // namespace
