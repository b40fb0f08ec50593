// The built-in methods of Array: each forwards to the Array operation of the
// same name (append to push_back). The seventeen that change the shared list
// are registered as changing it.

#include "core/object.h"
#include "core/variant_call.h"

namespace variant_call {

namespace {

// The two methods that call a script's comparator hold a handle of their own
// on the list: the comparator may overwrite the value they were called on.
void array_sort_custom(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    (void)r_ret;
    Array list = receiver<Array>(p_self);
    Object* obj = p_args[0]->operator Object*();
    const StringName func = p_args[1]->operator StringName();
    list.sort_custom(obj, func);
}

void array_bsearch_custom(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    Array list = receiver<Array>(p_self);
    const Variant value = *p_args[0];
    Object* obj = p_args[1]->operator Object*();
    const StringName func = p_args[2]->operator StringName();
    const bool before = p_args[3]->operator bool();
    VariantPayload::set_int(r_ret, list.bsearch_custom(value, obj, func, before));
}

} // namespace

void register_array_methods() {
    using V = Variant;
    MethodTable m(V::ARRAY);
    m.add("size", bind<&Array::size>, V::INT);
    m.add("empty", bind<&Array::empty>, V::BOOL);
    m.mutator("clear", bind<&Array::clear>, NOTHING);
    m.add("hash", bind<&Array::hash>, V::INT);
    m.mutator("push_back", bind<&Array::push_back>, NOTHING, {{"value", V::NIL}});
    m.mutator("push_front", bind<&Array::push_front>, NOTHING, {{"value", V::NIL}});
    m.mutator("fill", bind<&Array::fill>, NOTHING, {{"value", V::NIL}});
    m.mutator("append", bind<&Array::push_back>, NOTHING, {{"value", V::NIL}});
    m.mutator("append_array", bind<&Array::append_array>, NOTHING, {{"array", V::ARRAY}});
    m.mutator("resize", bind_void<&Array::resize>, NOTHING, {{"size", V::INT}});
    m.mutator("insert", bind_void<&Array::insert>, NOTHING, {{"position", V::INT}, {"value", V::NIL}});
    m.mutator("remove", bind<&Array::remove>, NOTHING, {{"position", V::INT}});
    m.mutator("erase", bind<&Array::erase>, NOTHING, {{"value", V::NIL}});
    m.add("front", bind<&Array::front>, ANY);
    m.add("back", bind<&Array::back>, ANY);
    m.add("find", bind<&Array::find>, V::INT, {{"what", V::NIL}, {"from", V::INT}}, varray(0));
    m.add("rfind", bind<&Array::rfind>, V::INT, {{"what", V::NIL}, {"from", V::INT}}, varray(-1));
    m.add("find_last", bind<&Array::find_last>, V::INT, {{"value", V::NIL}});
    m.add("count", bind<&Array::count>, V::INT, {{"value", V::NIL}});
    m.add("has", bind<&Array::has>, V::BOOL, {{"value", V::NIL}});
    m.mutator("pop_back", bind<&Array::pop_back>, ANY);
    m.mutator("pop_front", bind<&Array::pop_front>, ANY);
    m.mutator("pop_at", bind<&Array::pop_at>, ANY, {{"position", V::INT}});
    m.mutator("sort", bind_void<&Array::sort>, NOTHING);
    m.mutator("sort_custom", array_sort_custom, NOTHING, {{"obj", V::OBJECT}, {"func", V::STRING}});
    m.mutator("shuffle", bind<&Array::shuffle>, NOTHING);
    m.add("bsearch", bind<&Array::bsearch>, V::INT, {{"value", V::NIL}, {"before", V::BOOL}}, varray(true));
    m.add("bsearch_custom", array_bsearch_custom, V::INT,
          {{"value", V::NIL}, {"obj", V::OBJECT}, {"func", V::STRING}, {"before", V::BOOL}}, varray(true));
    m.mutator("invert", bind_void<&Array::invert>, NOTHING);
    m.add("duplicate", bind<&Array::duplicate>, V::ARRAY, {{"deep", V::BOOL}}, varray(false));
    m.add("slice", bind<&Array::slice>, V::ARRAY, {{"begin", V::INT}, {"end", V::INT}, {"step", V::INT}, {"deep", V::BOOL}},
          varray(1, false));
    m.add("max", bind<&Array::max>, ANY);
    m.add("min", bind<&Array::min>, ANY);
}

} // namespace variant_call
