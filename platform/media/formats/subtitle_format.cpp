/*
 * Packs a subtitle format into one flat block of task memory hung on a media type, and unpacks
 * such a block again. Packing measures the pieces first, allocates exactly that much and copies
 * them in; unpacking walks the same pieces in the same order and checks each length against what
 * is left. Size calculation, writing and reading must therefore agree on the layout: a piece added
 * to one has to be added to the other two.
 */
#include "platform/media/formats/subtitle_format.h"

#include <cstring>

#include "platform/com/task_memory.h"

namespace {

// The block: the lengths and the canvas as 32-bit fields, then the codec's name, the header,
// and each font's name and data, each after its two lengths.
struct BlockHead {
    uint32_t codecBytes;
    int32_t width;
    int32_t height;
    uint32_t headerBytes;
    uint32_t fontCount;
};
struct FontHead {
    uint32_t nameBytes;
    uint32_t dataBytes;
};

// With a 20-byte head and 8 bytes of lengths per font, a 3-byte codec name, a 10-byte header and
// one font with a 5-byte name and 100 bytes of data give 20 + 3 + 10 + 8 + 5 + 100 = 146.
size_t BlockSize(const SubtitleFormat& format) {
    size_t size = sizeof(BlockHead) + format.codec.size() + format.header.size();
    for (const SubtitleFont& font : format.fonts) size += sizeof(FontHead) + font.name.size() + font.data.size();
    return size;
}

// Checks no bounds: the block has to hold what BlockSize counted, and the calls have to put
// exactly those pieces.
class BlockWriter {
public:
    explicit BlockWriter(uint8_t* at) : at(at) {}
    void Put(const void* data, size_t size) {
        // An empty vector may give a null pointer, which memcpy must not get even for no bytes.
        if (size > 0) std::memcpy(at, data, size);
        at += size;
    }

private:
    uint8_t* at;
};

// Reads the block's pieces in order; once one is not all there, every later read fails too.
class BlockReader {
public:
    BlockReader(const uint8_t* data, size_t size) : at(data), end(data + size) {}
    bool Take(void* target, size_t size) {
        const uint8_t* piece = Next(size);
        if (piece != nullptr && size > 0) std::memcpy(target, piece, size);
        return piece != nullptr;
    }
    template <class Bytes>
    bool TakeBytes(Bytes* target, size_t size) {
        const uint8_t* piece = Next(size);
        if (piece != nullptr) target->assign(piece, piece + size);
        return piece != nullptr;
    }
    bool AtEnd() const { return at == end; }

private:
    const uint8_t* Next(size_t size) {
        // Compares with the bytes left instead of adding to `at` first, since a huge stated length
        // would carry the pointer past the block. The null `at` is what makes later reads fail.
        if (at == nullptr || size > static_cast<size_t>(end - at)) {
            at = nullptr;
            return nullptr;
        }
        const uint8_t* piece = at;
        at += size;
        return piece;
    }

    const uint8_t* at;
    const uint8_t* end;
};

}  // namespace

bool SubtitleFormat::operator==(const SubtitleFormat& other) const {
    // The font counts are compared here so that the loop can index both lists; the same fonts in
    // another order count as different.
    if (codec != other.codec || width != other.width || height != other.height || header != other.header ||
        fonts.size() != other.fonts.size()) {
        return false;
    }
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].name != other.fonts[i].name || fonts[i].data != other.fonts[i].data) return false;
    }
    return true;
}

HRESULT MakeSubtitleMediaType(const SubtitleFormat& format, AM_MEDIA_TYPE* type) {
    *type = AM_MEDIA_TYPE{};
    const size_t size = BlockSize(format);
    // Also keeps the 32-bit casts below from cutting anything off, as no length or count can
    // exceed the total.
    if (size > kMaxSubtitleFormatBytes) return E_INVALIDARG;
    auto* block = static_cast<uint8_t*>(CoTaskMemAlloc(size));
    if (block == nullptr) return E_OUTOFMEMORY;
    BlockWriter writer(block);
    const BlockHead head{static_cast<uint32_t>(format.codec.size()), format.width, format.height,
                         static_cast<uint32_t>(format.header.size()), static_cast<uint32_t>(format.fonts.size())};
    writer.Put(&head, sizeof head);
    writer.Put(format.codec.data(), format.codec.size());
    writer.Put(format.header.data(), format.header.size());
    for (const SubtitleFont& font : format.fonts) {
        const FontHead fontHead{static_cast<uint32_t>(font.name.size()), static_cast<uint32_t>(font.data.size())};
        writer.Put(&fontHead, sizeof fontHead);
        writer.Put(font.name.data(), font.name.size());
        writer.Put(font.data.data(), font.data.size());
    }
    type->majortype = MEDIATYPE_LumoraSubtitles;
    type->subtype = MEDIASUBTYPE_LumoraSubtitlePackets;
    type->bFixedSizeSamples = FALSE;
    type->formattype = FORMAT_LumoraSubtitles;
    type->cbFormat = static_cast<ULONG>(size);
    type->pbFormat = block;
    return S_OK;
}

bool IsSubtitleMediaType(const AM_MEDIA_TYPE& type) {
    return type.majortype == MEDIATYPE_LumoraSubtitles && type.subtype == MEDIASUBTYPE_LumoraSubtitlePackets &&
           type.formattype == FORMAT_LumoraSubtitles;
}

bool SubtitleFormatOf(const AM_MEDIA_TYPE& type, SubtitleFormat* format) {
    if (!IsSubtitleMediaType(type) || type.pbFormat == nullptr || type.cbFormat > kMaxSubtitleFormatBytes) return false;
    BlockReader reader(type.pbFormat, type.cbFormat);
    BlockHead head{};
    SubtitleFormat read;
    if (!reader.Take(&head, sizeof head) || head.width < 0 || head.height < 0) return false;
    read.width = head.width;
    read.height = head.height;
    if (!reader.TakeBytes(&read.codec, head.codecBytes) || !reader.TakeBytes(&read.header, head.headerBytes)) return false;
    // Each font takes at least its two lengths: a count beyond that is no font list.
    if (head.fontCount > type.cbFormat / sizeof(FontHead)) return false;
    for (uint32_t i = 0; i < head.fontCount; ++i) {
        FontHead fontHead{};
        SubtitleFont font;
        if (!reader.Take(&fontHead, sizeof fontHead) || !reader.TakeBytes(&font.name, fontHead.nameBytes) ||
            !reader.TakeBytes(&font.data, fontHead.dataBytes)) {
            return false;
        }
        read.fonts.push_back(std::move(font));
    }
    // Bytes left over mean that the lengths do not describe this block. Only past this check is
    // `*format` written, so a refused block leaves it as it was.
    if (!reader.AtEnd()) return false;
    *format = std::move(read);
    return true;
}
