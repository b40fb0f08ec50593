#pragma once

// What the script wrapper tests share: every wrapper class registered with
// the class database, and calls by name through Object::call as a script
// makes them, so defaults and conversions are the bindings'.

#include <gtest/gtest.h>

#include <string>

#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/io/marshalls.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/string_text.h"

namespace orvik::test {

class BindTestBase : public ObjectNamesTestBase {
protected:
    static void SetUpTestSuite() {
        ObjectNamesTestBase::SetUpTestSuite();
        test_os();
        ClassDB::register_class<_File>();
        ClassDB::register_class<_Directory>();
        ClassDB::register_class<EncodedObjectAsID>();
    }
};

// Calls p_method by name with the given values; the call itself must succeed.
template <class... A> Variant bcall(Object* p_object, const char* p_method, const A&... p_args) {
    const Variant args[] = {Variant(), Variant(p_args)...};
    const Variant* ptrs[sizeof...(A) + 1] = {};
    for (size_t i = 0; i < sizeof...(A); i++) ptrs[i] = &args[i + 1];
    Variant::CallError ce;
    Variant r = p_object->call(p_method, ptrs, int(sizeof...(A)), ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

// A wrapper object made by name through the class database, as scripts make them.
template <class T> Ref<T> bmake(const char* p_class) {
    Object* made = ClassDB::instance(p_class);
    EXPECT_NE(made, nullptr) << p_class;
    return Ref<T>(Object::cast_to<T>(made));
}

inline PoolVector<uint8_t> bytes_of(const std::string& p_bytes) {
    PoolVector<uint8_t> out;
    for (char ch : p_bytes) out.push_back(uint8_t(ch));
    return out;
}

inline std::string text_of(const PoolVector<uint8_t>& p_bytes) {
    std::string out;
    for (int i = 0; i < p_bytes.size(); i++) out.push_back(char(p_bytes[i]));
    return out;
}

} // namespace orvik::test
