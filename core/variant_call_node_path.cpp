// The built-in methods of NodePath and RID. Names come back as String
// values holding their text.

#include "core/variant_call.h"

namespace variant_call {

namespace {

// The identifier the handle took when it was made: a handle whose record its
// server has freed since still answers, without reading the freed record.
void rid_get_id(Variant& r_ret, Variant& p_self, const Variant**) {
    r_ret = receiver<::RID>(p_self).get_id();
}

} // namespace

void register_node_path_methods() {
    using V = Variant;
    MethodTable rid(V::RID);
    rid.add("get_id", rid_get_id, V::INT);

    MethodTable m(V::NODE_PATH);
    m.add("is_absolute", bind<&NodePath::is_absolute>, V::BOOL);
    m.add("get_name_count", bind<&NodePath::get_name_count>, V::INT);
    m.add("get_name", bind<&NodePath::get_name>, V::STRING, {{"idx", V::INT}});
    m.add("get_subname_count", bind<&NodePath::get_subname_count>, V::INT);
    m.add("get_subname", bind<&NodePath::get_subname>, V::STRING, {{"idx", V::INT}});
    m.add("get_concatenated_subnames", bind<&NodePath::get_concatenated_subnames>, V::STRING);
    m.add("get_as_property_path", bind<&NodePath::get_as_property_path>, V::NODE_PATH);
    m.add("is_empty", bind<&NodePath::is_empty>, V::BOOL);
}

} // namespace variant_call
