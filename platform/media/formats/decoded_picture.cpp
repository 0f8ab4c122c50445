/*
 * Stores a picture's address in a sample's buffer and reads it back, with the sample's data length
 * as the sign that one is there.
 */
#include "platform/media/formats/decoded_picture.h"

#include <cstring>

bool PutDecodedPicture(IMediaSample* sample, const AVFrame* picture) {
    BYTE* buffer = nullptr;
    if (picture == nullptr || FAILED(sample->GetPointer(&buffer)) || buffer == nullptr ||
        sample->GetSize() < kDecodedPictureBytes) {
        return false;
    }
    std::memcpy(buffer, &picture, sizeof picture);
    return SUCCEEDED(sample->SetActualDataLength(kDecodedPictureBytes));
}

const AVFrame* DecodedPictureOf(IMediaSample* sample) {
    BYTE* buffer = nullptr;
    // A sample of length 0 gives null, whatever its buffer still holds.
    if (FAILED(sample->GetPointer(&buffer)) || buffer == nullptr || sample->GetActualDataLength() != kDecodedPictureBytes) {
        return nullptr;
    }
    const AVFrame* picture = nullptr;
    std::memcpy(&picture, buffer, sizeof picture);
    return picture;
}
