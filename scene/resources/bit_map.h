#pragma once

// BitMap: one bit per pixel, as a resource. Textures build one from an
// image's alpha to answer hit tests without reading pixels back each time.

#include <cstdint>

#include "core/image.h"
#include "core/resource.h"
#include "core/vector.h"

class BitMap : public Resource {
    ORVCLASS(BitMap, Resource);

    Vector<uint8_t> bitmask; // rows of bits, least significant bit first
    int width = 0;
    int height = 0;

protected:
    static void _bind_methods();

public:
    // Takes the image's size; a bit is set where the pixel's alpha, as a
    // fraction of 255, is above the threshold. A null or empty image is
    // refused and leaves the map as it was.
    void create_from_image_alpha(const Ref<Image>& p_image, float p_threshold = 0.1f);
    // The bit at the position rounded to whole pixels; outside the map an
    // index error, answered false.
    bool get_bit(const Point2& p_pos) const;
    Size2 get_size() const { return Size2(float(width), float(height)); }
};
