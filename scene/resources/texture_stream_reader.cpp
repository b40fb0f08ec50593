// The reader of stream texture files. The file is not trusted: the raw
// format is checked against the format table and the header size against
// Image's limits before anything is allocated, each stated size is bound by
// the bytes left in the file, and a body that ends early is corrupt. Only a
// raw mipmapped body that holds its whole largest level may stop short: the
// missing smaller levels read as zeros.

#include <memory>

#include "core/os/file_access.h"
#include "scene/resources/texture_stream.h"

namespace {

struct FileCloser {
    void operator()(FileAccess* p_file) const {
        p_file->close();
        memdelete(p_file);
    }
};
using OpenFile = std::unique_ptr<FileAccess, FileCloser>;

uint64_t bytes_left(const FileAccess* p_file) {
    const uint64_t len = p_file->get_len();
    const uint64_t pos = p_file->get_position();
    return pos < len ? len - pos : 0;
}

// Reads exactly p_size bytes into a new buffer; false when the file holds
// fewer, checked before the buffer is made.
bool read_exact(FileAccess* p_file, uint64_t p_size, PoolVector<uint8_t>& r_data) {
    if (p_size > bytes_left(p_file) || p_size > uint64_t(Image::MAX_DATA_SIZE)) return false;
    PoolVector<uint8_t> data;
    if (data.resize(int(p_size)) != OK) return false;
    {
        PoolVector<uint8_t>::Write w = data.write();
        if (p_file->get_buffer(w.ptr(), p_size) != p_size) return false;
    }
    r_data = data;
    return true;
}

Ref<Image> decode_piece(const PoolVector<uint8_t>& p_piece, bool p_lossless) {
    Ref<Image> (*unpack)(const PoolVector<uint8_t>&) = p_lossless ? Image::png_unpacker : Image::webp_unpacker;
    return unpack ? unpack(p_piece) : Ref<Image>();
}

// Upper bound of the levels a piece chain can usefully hold: a full chain
// of a 16384-pixel side has 15 levels. More pieces than that cannot form a
// mipmap chain, so the reader stops before decoding them.
constexpr uint32_t MAX_PIECES = 32;

Error read_pieces(FileAccess* p_file, int p_width, int p_height, bool p_lossless, Ref<Image>& r_image) {
    const uint32_t count = p_file->get_32();
    ERR_FAIL_COND_V_MSG(count == 0, ERR_FILE_CORRUPT, "The texture holds no pieces.");
    ERR_FAIL_COND_V_MSG(count > MAX_PIECES, ERR_FILE_CORRUPT, "The texture holds more pieces than a mipmap chain.");

    Vector<Ref<Image>> levels;
    int64_t total = 0;
    for (uint32_t i = 0; i < count; i++) {
        ERR_FAIL_COND_V_MSG(bytes_left(p_file) < 4, ERR_FILE_CORRUPT, "The texture's piece sizes end early.");
        const uint32_t size = p_file->get_32();
        PoolVector<uint8_t> piece;
        ERR_FAIL_COND_V_MSG(!read_exact(p_file, size, piece), ERR_FILE_CORRUPT,
                            "A piece of the texture is longer than the file.");
        Ref<Image> img = decode_piece(piece, p_lossless);
        ERR_FAIL_COND_V(img.is_null() || img->empty(), ERR_FILE_CORRUPT);
        if (i > 0) img->convert(levels[0]->get_format());
        total += img->get_data().size();
        levels.push_back(img);
    }

    if (levels.size() == 1) {
        r_image = levels[0];
        return OK;
    }
    ERR_FAIL_COND_V(total > Image::MAX_DATA_SIZE, ERR_FILE_CORRUPT);
    PoolVector<uint8_t> joined;
    ERR_FAIL_COND_V(joined.resize(int(total)) != OK, ERR_OUT_OF_MEMORY);
    {
        PoolVector<uint8_t>::Write w = joined.write();
        int64_t offset = 0;
        for (int i = 0; i < levels.size(); i++) {
            const PoolVector<uint8_t> data = levels[i]->get_data();
            PoolVector<uint8_t>::Read r = data.read();
            memcpy(w.ptr() + offset, r.ptr(), size_t(data.size()));
            offset += data.size();
        }
    }
    // A chain that does not fit the header's size is refused by create,
    // which leaves the image empty; the read itself succeeded.
    r_image->create(p_width, p_height, true, levels[0]->get_format(), joined);
    return OK;
}

Error read_raw(FileAccess* p_file, int p_width, int p_height, Image::Format p_format, bool p_mipmaps,
               Ref<Image>& r_image) {
    ERR_FAIL_COND_V_MSG(p_width <= 0 || p_height <= 0, ERR_FILE_CORRUPT, "The texture's raw size is empty.");
    const int64_t largest = Image::get_image_data_size(p_width, p_height, p_format, false);
    const int64_t expected = p_mipmaps ? Image::get_image_data_size(p_width, p_height, p_format, true) : largest;
    ERR_FAIL_COND_V(expected <= 0 || expected > Image::MAX_DATA_SIZE, ERR_FILE_CORRUPT);
    // The largest level must be in the file before its buffer is made.
    ERR_FAIL_COND_V_MSG(uint64_t(largest) > bytes_left(p_file), ERR_FILE_CORRUPT,
                        "The texture's pixels are shorter than its size.");

    PoolVector<uint8_t> data;
    ERR_FAIL_COND_V(data.resize(int(expected)) != OK, ERR_OUT_OF_MEMORY);
    {
        // New bytes are zero: a chain stored only in part keeps its missing
        // smaller levels as zeros.
        PoolVector<uint8_t>::Write w = data.write();
        p_file->get_buffer(w.ptr(), uint64_t(expected));
    }
    r_image->create(p_width, p_height, p_mipmaps, p_format, data);
    return OK;
}

} // namespace

Error StreamTexture::_load_data(const String& p_path, int& r_width, int& r_height, int& r_custom_width,
                                int& r_custom_height, uint32_t& r_flags, Ref<Image>& r_image) {
    alpha_cache.unref();
    ERR_FAIL_COND_V(r_image.is_null(), ERR_INVALID_PARAMETER);

    Error err = OK;
    OpenFile f(FileAccess::open(p_path, FileAccess::READ, &err));
    ERR_FAIL_COND_V_MSG(!f, ERR_CANT_OPEN, vformat("Unable to open file: %s.", p_path));

    uint8_t header[4] = {0, 0, 0, 0};
    f->get_buffer(header, 4);
    ERR_FAIL_COND_V(header[0] != 'O' || header[1] != 'V' || header[2] != 'S' || header[3] != 'T', ERR_FILE_CORRUPT);

    r_width = f->get_16();
    r_custom_width = f->get_16();
    r_height = f->get_16();
    r_custom_height = f->get_16();
    r_flags = f->get_32();
    const uint32_t data_format = f->get_32();
    ERR_FAIL_COND_V_MSG(r_width > Image::MAX_WIDTH || r_height > Image::MAX_HEIGHT, ERR_FILE_CORRUPT,
                        "The texture is larger than an image may be.");

    if (data_format & (FORMAT_BIT_LOSSLESS | FORMAT_BIT_LOSSY)) {
        return read_pieces(f.get(), r_width, r_height, data_format & FORMAT_BIT_LOSSLESS, r_image);
    }
    const uint32_t raw_format = data_format & FORMAT_MASK_IMAGE_FORMAT;
    ERR_FAIL_COND_V_MSG(raw_format >= uint32_t(Image::FORMAT_MAX), ERR_FILE_CORRUPT,
                        "The texture's pixel format is unknown.");
    return read_raw(f.get(), r_width, r_height, Image::Format(raw_format), data_format & FORMAT_BIT_HAS_MIPMAPS,
                    r_image);
}
