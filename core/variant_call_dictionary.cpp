// The built-in methods of Dictionary: each forwards to the Dictionary
// operation of the same name. Only clear, merge and erase change the shared
// map, and only they are registered as changing it.

#include "core/variant_call.h"

namespace variant_call {

void register_dictionary_methods() {
    using V = Variant;
    MethodTable m(V::DICTIONARY);
    m.add("size", bind<&Dictionary::size>, V::INT);
    m.add("empty", bind<&Dictionary::empty>, V::BOOL);
    m.mutator("clear", bind<&Dictionary::clear>, NOTHING);
    m.mutator("merge", bind<&Dictionary::merge>, NOTHING, {{"dictionary", V::DICTIONARY}, {"overwrite", V::BOOL}},
              varray(false));
    m.add("has", bind<&Dictionary::has>, V::BOOL, {{"key", V::NIL}});
    m.add("has_all", bind<&Dictionary::has_all>, V::BOOL, {{"keys", V::ARRAY}});
    m.mutator("erase", bind<&Dictionary::erase>, V::BOOL, {{"key", V::NIL}});
    m.add("hash", bind<&Dictionary::hash>, V::INT);
    m.add("keys", bind<&Dictionary::keys>, V::ARRAY);
    m.add("values", bind<&Dictionary::values>, V::ARRAY);
    m.add("duplicate", bind<&Dictionary::duplicate>, V::DICTIONARY, {{"deep", V::BOOL}}, varray(false));
    m.add("get", bind<overload<const Variant&, const Variant&>(&Dictionary::get)>, ANY,
          {{"key", V::NIL}, {"default", V::NIL}}, varray(Variant()));
}

} // namespace variant_call
