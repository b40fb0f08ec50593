// The sixteen built-in methods shared by the seven pool array types. Each
// works on the pool array held in the receiving value itself: a change takes
// the value's own copy first, so pool arrays behave as values. A change the
// pool refuses (a locked array, no free record for a copy or for growth) is
// reported by the pool array and leaves the receiver as it was.

#include "core/variant_call.h"

namespace variant_call {

namespace {

template <class T>
PoolVector<T>& pool_self(Variant& p_self) {
    return receiver<PoolVector<T>>(p_self);
}

template <class T>
T pool_element(const Variant* p_arg) {
    return arg<T>(p_arg);
}

template <class T>
void pool_insert(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const int idx = *p_args[0];
    const T value = pool_element<T>(p_args[1]);
    const Error err = pool_self<T>(p_self).insert(idx, value);
    VariantPayload::set_int(r_ret, int64_t(err));
}

template <class T>
void pool_resize(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    (void)r_ret;
    const int size = *p_args[0];
    pool_self<T>(p_self).resize(size);
}

// The rows every member registers; they differ only in the element.
template <class T>
void register_pool_rows(Variant::Type p_type, const char* p_element, Variant::Type p_element_type) {
    using V = Variant;
    using P = PoolVector<T>;
    MethodTable m(p_type);
    m.add("size", bind<&P::size>, V::INT);
    m.add("empty", bind<&P::empty>, V::BOOL);
    m.add("set", bind<&P::set>, NOTHING, {{"idx", V::INT}, {p_element, p_element_type}});
    m.add("push_back", bind_void<&P::push_back>, NOTHING, {{p_element, p_element_type}});
    m.add("fill", bind<&P::fill>, NOTHING, {{p_element, p_element_type}});
    m.add("append", bind_void<&P::append>, NOTHING, {{p_element, p_element_type}});
    m.add("append_array", bind<&P::append_array>, NOTHING, {{"array", p_type}});
    m.add("remove", bind<&P::remove>, NOTHING, {{"idx", V::INT}});
    m.add("insert", pool_insert<T>, V::INT, {{"idx", V::INT}, {p_element, p_element_type}});
    m.add("resize", pool_resize<T>, NOTHING, {{"idx", V::INT}});
    m.add("invert", bind<&P::invert>, NOTHING);
    m.add("find", bind<&P::find>, V::INT, {{"value", p_element_type}, {"from", V::INT}}, varray(0));
    m.add("rfind", bind<&P::rfind>, V::INT, {{"value", p_element_type}, {"from", V::INT}}, varray(-1));
    m.add("count", bind<&P::count>, V::INT, {{"value", p_element_type}});
    m.add("has", bind<&P::has>, V::BOOL, {{"value", p_element_type}});
    m.add("sort", bind<&P::sort>, NOTHING);
}

} // namespace

void register_pool_array_methods() {
    using V = Variant;
    register_pool_rows<uint8_t>(V::POOL_BYTE_ARRAY, "byte", V::INT);
    register_pool_rows<int>(V::POOL_INT_ARRAY, "integer", V::INT);
    register_pool_rows<float>(V::POOL_REAL_ARRAY, "value", V::REAL);
    register_pool_rows<String>(V::POOL_STRING_ARRAY, "string", V::STRING);
    register_pool_rows<Vector2>(V::POOL_VECTOR2_ARRAY, "vector2", V::VECTOR2);
    register_pool_rows<Vector3>(V::POOL_VECTOR3_ARRAY, "vector3", V::VECTOR3);
    register_pool_rows<Color>(V::POOL_COLOR_ARRAY, "color", V::COLOR);
}

} // namespace variant_call
