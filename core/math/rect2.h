#pragma once

#include "core/math/vector2.h"

class String;
struct Transform2D;

// An axis-aligned rectangle spanning position to position + size. Sizes are
// expected to be non-negative; nothing enforces it.
struct Rect2 {
    Point2 position;
    Size2 size;

    constexpr Rect2() = default;
    constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    constexpr Rect2(const Point2& p_pos, const Size2& p_size) : position(p_pos), size(p_size) {}

    const Vector2& get_position() const { return position; }
    void set_position(const Vector2& p_pos) { position = p_pos; }
    const Vector2& get_size() const { return size; }
    void set_size(const Vector2& p_size) { size = p_size; }
    Vector2 get_end() const { return position + size; }
    void set_end(const Vector2& p_end) { size = p_end - position; }

    real_t get_area() const { return size.width() * size.height(); }
    bool has_no_area() const { return size.x <= 0 || size.y <= 0; }

    bool has_point(const Point2& p_point) const {
        if (p_point.x < position.x || p_point.y < position.y) return false;
        if (p_point.x >= position.x + size.x || p_point.y >= position.y + size.y) return false;
        return true;
    }
    // Rectangles that only touch do not intersect.
    bool intersects(const Rect2& p_rect) const {
        if (position.x >= p_rect.position.x + p_rect.size.x) return false;
        if (position.x + size.x <= p_rect.position.x) return false;
        if (position.y >= p_rect.position.y + p_rect.size.y) return false;
        if (position.y + size.y <= p_rect.position.y) return false;
        return true;
    }
    bool encloses(const Rect2& p_rect) const {
        return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
               p_rect.position.x + p_rect.size.x <= position.x + size.x &&
               p_rect.position.y + p_rect.size.y <= position.y + size.y;
    }
    // The overlap, or an empty rectangle when there is none.
    Rect2 clip(const Rect2& p_rect) const {
        if (!intersects(p_rect)) return Rect2();
        Vector2 begin(p_rect.position.x > position.x ? p_rect.position.x : position.x,
                      p_rect.position.y > position.y ? p_rect.position.y : position.y);
        Vector2 end_a = get_end(), end_b = p_rect.get_end();
        Vector2 end(end_a.x < end_b.x ? end_a.x : end_b.x, end_a.y < end_b.y ? end_a.y : end_b.y);
        return Rect2(begin, end - begin);
    }
    Rect2 merge(const Rect2& p_rect) const {
        Vector2 end_a = get_end(), end_b = p_rect.get_end();
        Vector2 begin(p_rect.position.x < position.x ? p_rect.position.x : position.x,
                      p_rect.position.y < position.y ? p_rect.position.y : position.y);
        Vector2 end(end_a.x > end_b.x ? end_a.x : end_b.x, end_a.y > end_b.y ? end_a.y : end_b.y);
        return Rect2(begin, end - begin);
    }
    Rect2 expand(const Vector2& p_vector) const {
        Vector2 begin = position, end = get_end();
        if (p_vector.x < begin.x) begin.x = p_vector.x;
        if (p_vector.y < begin.y) begin.y = p_vector.y;
        if (p_vector.x > end.x) end.x = p_vector.x;
        if (p_vector.y > end.y) end.y = p_vector.y;
        return Rect2(begin, end - begin);
    }
    Rect2 grow(real_t p_by) const {
        return Rect2(position.x - p_by, position.y - p_by, size.width() + p_by * 2, size.height() + p_by * 2);
    }
    Rect2 abs() const {
        return Rect2(Point2(position.x + (size.x < 0 ? size.x : 0), position.y + (size.y < 0 ? size.y : 0)),
                     size.abs());
    }

    bool is_equal_approx(const Rect2& p_rect) const;
    // Clips the segment against the rectangle; touching counts as crossing.
    // The entry point is where the segment enters (its start when it starts
    // inside) and the normal is that of the entered side (zero from inside).
    bool intersects_segment(const Point2& p_from, const Point2& p_to, Point2* r_pos = nullptr,
                            Point2* r_normal = nullptr) const;
    // Separating-axis test against p_rect transformed by p_xform.
    bool intersects_transformed(const Transform2D& p_xform, const Rect2& p_rect) const;

    bool operator==(const Rect2& p_rect) const { return position == p_rect.position && size == p_rect.size; }
    bool operator!=(const Rect2& p_rect) const { return !(*this == p_rect); }

    operator String() const;
};

// An axis-aligned rectangle of integer coordinates.
struct Rect2i {
    Point2i position;
    Size2i size;

    constexpr Rect2i() = default;
    constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    constexpr Rect2i(const Point2i& p_pos, const Size2i& p_size) : position(p_pos), size(p_size) {}

    Point2i get_end() const { return position + size; }
    int64_t get_area() const { return int64_t(size.x) * int64_t(size.y); }
    bool has_no_area() const { return size.x <= 0 || size.y <= 0; }
    bool has_point(const Point2i& p_point) const {
        return p_point.x >= position.x && p_point.y >= position.y &&
               int64_t(p_point.x) < int64_t(position.x) + size.x &&
               int64_t(p_point.y) < int64_t(position.y) + size.y;
    }

    bool operator==(const Rect2i& p_rect) const { return position == p_rect.position && size == p_rect.size; }
    bool operator!=(const Rect2i& p_rect) const { return !(*this == p_rect); }

    constexpr operator Rect2() const { return Rect2(Vector2(position), Vector2(size)); }
    operator String() const;
};
