// A decoded picture handed from the media source to the video renderer by reference, in a
// sample of MEDIASUBTYPE_LumoraDecodedPicture: the sample's buffer holds one pointer to an
// AVFrame that the sender keeps referenced and unchanged from the moment it delivers the
// sample until it takes the sample's buffer from its allocator again. A receiver reads the
// picture while it holds the sample, and takes a reference of its own (av_frame_ref) to keep
// it longer. Any thread that holds the sample.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/dshow/media_sample.h"

// The bytes a sample of decoded pictures holds.
constexpr long kDecodedPictureBytes = sizeof(const AVFrame*);

// Puts `picture` (still the sender's) into the sample; false when the sample has no room.
bool PutDecodedPicture(IMediaSample* sample, const AVFrame* picture);
// The picture a sample holds; null when it holds none.
const AVFrame* DecodedPictureOf(IMediaSample* sample);
