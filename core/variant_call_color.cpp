// The built-in methods of Color: each forwards to the Color operation of the
// same name; none changes the receiving colour.

#include "core/variant_call.h"

namespace variant_call {

void register_color_methods() {
    using V = Variant;
    MethodTable m(V::COLOR);
    m.add("to_argb32", bind<&Color::to_argb32>, V::INT);
    m.add("to_abgr32", bind<&Color::to_abgr32>, V::INT);
    m.add("to_rgba32", bind<&Color::to_rgba32>, V::INT);
    m.add("to_argb64", bind<&Color::to_argb64>, V::INT);
    m.add("to_abgr64", bind<&Color::to_abgr64>, V::INT);
    m.add("to_rgba64", bind<&Color::to_rgba64>, V::INT);
    m.add("gray", bind<&Color::gray>, V::REAL);
    m.add("get_luminance", bind<&Color::get_luminance>, V::REAL);
    m.add("inverted", bind<&Color::inverted>, V::COLOR);
    m.add("contrasted", bind<&Color::contrasted>, V::COLOR);
    m.add("linear_interpolate", bind<&Color::linear_interpolate>, V::COLOR, {{"to", V::COLOR}, {"weight", V::REAL}});
    m.add("blend", bind<&Color::blend>, V::COLOR, {{"over", V::COLOR}});
    m.add("lightened", bind<&Color::lightened>, V::COLOR, {{"amount", V::REAL}});
    m.add("darkened", bind<&Color::darkened>, V::COLOR, {{"amount", V::REAL}});
    m.add("to_html", bind<&Color::to_html>, V::STRING, {{"with_alpha", V::BOOL}}, varray(true));
    m.add("from_hsv", bind<&Color::from_hsv>, V::COLOR, {{"h", V::REAL}, {"s", V::REAL}, {"v", V::REAL}, {"a", V::REAL}},
          varray(1.0));
    m.add("is_equal_approx", bind<&Color::is_equal_approx>, V::BOOL, {{"color", V::COLOR}});
}

} // namespace variant_call
