// The value grammar of the text syntax of values: keywords, constructor
// forms, pool arrays, arrays, dictionaries, objects, resource references and
// input events. Nesting is bounded so that no input can exhaust the stack.

#include <cmath>
#include <typeinfo>

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/object.h"
#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "core/variant_parser.h"

struct VariantValueReader {
    typedef VariantParser VP;
    typedef VP::Token Token;
    typedef VP::Stream Stream;

    Stream* stream;
    int& line;
    String& err;
    VP::ResourceParser* res_parser;

    Error fail(const String& p_msg, Error p_code = ERR_PARSE_ERROR) {
        err = p_msg;
        return p_code;
    }

    Error next(Token& r_token) { return VP::get_token(stream, r_token, line, err); }

    // The stream's end test, without a virtual call for a string stream.
    bool at_end() const {
        if (typeid(*stream) == typeid(VP::StreamString)) {
            const VP::StreamString* text = static_cast<const VP::StreamString*>(stream);
            return text->position > text->text.length();
        }
        return stream->is_eof();
    }

    // --- Numeric lists ------------------------------------------------------------------

    // A parenthesised list of numbers (inf, inf_neg and nan allowed) into p_out.
    template <class T> Error construct(Vector<T>& p_out) {
        Token token;
        next(token);
        if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '(' in constructor");
        bool first = true;
        while (true) {
            next(token);
            if (first && token.kind == VP::TK_PAREN_CLOSE) return OK;
            first = false;
            Variant number;
            if (token.kind == VP::TK_NUMBER) {
                number = token.value;
            } else if (token.kind == VP::TK_IDENTIFIER && String(token.value) == "inf") {
                number = INFINITY;
            } else if (token.kind == VP::TK_IDENTIFIER && String(token.value) == "inf_neg") {
                number = -INFINITY;
            } else if (token.kind == VP::TK_IDENTIFIER && String(token.value) == "nan") {
                number = NAN;
            } else {
                return fail("Expected float in constructor");
            }
            p_out.push_back(T(number));
            next(token);
            if (token.kind == VP::TK_PAREN_CLOSE) return OK;
            if (token.kind != VP::TK_COMMA) return fail("Expected ',' or ')' in constructor");
        }
    }

    Error floats(Vector<float>& r_args, int p_count) {
        Error e = construct(r_args);
        if (e) return e;
        if (r_args.size() != p_count) return fail("Expected " + itos(p_count) + " arguments for constructor");
        return OK;
    }

    template <class T> static PoolVector<T> to_pool(const T* p_src, int p_count) {
        PoolVector<T> pool;
        if (p_count == 0 || pool.resize(p_count) != OK) return pool;
        typename PoolVector<T>::Write w = pool.write();
        if (!w.ptr()) return pool;
        for (int i = 0; i < p_count; i++) w[i] = p_src[i];
        return pool;
    }

    // --- Forms ----------------------------------------------------------------------------

    Error math_form(const String& id, Variant& value, bool& r_matched);
    Error pool_form(const String& id, Variant& value, bool& r_matched);
    Error string_list(Variant& value);
    Error node_path(Variant& value);
    Error rid(Variant& value);
    Error object(Variant& value, int p_depth);
    Error object_properties(Object* p_object, int p_depth);
    Error resource(const String& id, Variant& value);
    Error input_event(Variant& value);

    Error value(Token& token, Variant& value, int p_depth);
    Error array(Array& array, int p_depth);
    Error dictionary(Dictionary& object, int p_depth);
};

Error VariantValueReader::math_form(const String& id, Variant& value, bool& r_matched) {
    r_matched = true;
    Vector<float> a;
    Error e;
    if (id == "Vector2") {
        if ((e = floats(a, 2))) return e;
        value = Vector2(a[0], a[1]);
    } else if (id == "Rect2") {
        if ((e = floats(a, 4))) return e;
        value = Rect2(a[0], a[1], a[2], a[3]);
    } else if (id == "Vector3") {
        if ((e = floats(a, 3))) return e;
        value = Vector3(a[0], a[1], a[2]);
    } else if (id == "Transform2D" || id == "Matrix32") {
        if ((e = floats(a, 6))) return e;
        Transform2D m;
        m.elements[0] = Vector2(a[0], a[1]);
        m.elements[1] = Vector2(a[2], a[3]);
        m.elements[2] = Vector2(a[4], a[5]);
        value = m;
    } else if (id == "Plane") {
        if ((e = floats(a, 4))) return e;
        Plane p;
        p.normal = Vector3(a[0], a[1], a[2]);
        p.d = a[3];
        value = p;
    } else if (id == "Quat") {
        if ((e = floats(a, 4))) return e;
        value = Quat(a[0], a[1], a[2], a[3]);
    } else if (id == "AABB" || id == "Rect3") {
        if ((e = floats(a, 6))) return e;
        value = ::AABB(Vector3(a[0], a[1], a[2]), Vector3(a[3], a[4], a[5]));
    } else if (id == "Basis" || id == "Matrix3") {
        if ((e = floats(a, 9))) return e;
        Basis b;
        for (int i = 0; i < 9; i++) b.elements[i / 3][i % 3] = a[i];
        value = b;
    } else if (id == "Transform") {
        if ((e = floats(a, 12))) return e;
        Transform t;
        for (int i = 0; i < 9; i++) t.basis.elements[i / 3][i % 3] = a[i];
        t.origin = Vector3(a[9], a[10], a[11]);
        value = t;
    } else if (id == "Color") {
        if ((e = floats(a, 4))) return e;
        value = Color(a[0], a[1], a[2], a[3]);
    } else {
        r_matched = false;
    }
    return OK;
}

Error VariantValueReader::pool_form(const String& id, Variant& value, bool& r_matched) {
    r_matched = true;
    Error e;
    if (id == "PoolByteArray" || id == "PackedByteArray" || id == "ByteArray") {
        Vector<uint8_t> args;
        if ((e = construct(args))) return e;
        value = to_pool(args.ptr(), args.size());
    } else if (id == "PoolIntArray" || id == "PackedInt32Array" || id == "PackedInt64Array" ||
               id == "IntArray") {
        Vector<int> args;
        if ((e = construct(args))) return e;
        value = to_pool(args.ptr(), args.size());
    } else if (id == "PoolRealArray" || id == "PackedFloat32Array" || id == "PackedFloat64Array" ||
               id == "FloatArray") {
        Vector<float> args;
        if ((e = construct(args))) return e;
        value = to_pool(args.ptr(), args.size());
    } else if (id == "PoolStringArray" || id == "PackedStringArray" || id == "StringArray") {
        return string_list(value);
    } else if (id == "PoolVector2Array" || id == "PackedVector2Array" || id == "Vector2Array") {
        Vector<float> args;
        if ((e = construct(args))) return e;
        Vector<Vector2> elems;
        for (int i = 0; i + 1 < args.size(); i += 2) elems.push_back(Vector2(args[i], args[i + 1]));
        value = to_pool(elems.ptr(), elems.size());
    } else if (id == "PoolVector3Array" || id == "PackedVector3Array" || id == "Vector3Array") {
        Vector<float> args;
        if ((e = construct(args))) return e;
        Vector<Vector3> elems;
        for (int i = 0; i + 2 < args.size(); i += 3)
            elems.push_back(Vector3(args[i], args[i + 1], args[i + 2]));
        value = to_pool(elems.ptr(), elems.size());
    } else if (id == "PoolColorArray" || id == "PackedColorArray" || id == "ColorArray") {
        Vector<float> args;
        if ((e = construct(args))) return e;
        Vector<Color> elems;
        for (int i = 0; i + 3 < args.size(); i += 4) {
            elems.push_back(Color(args[i], args[i + 1], args[i + 2], args[i + 3]));
        }
        value = to_pool(elems.ptr(), elems.size());
    } else {
        r_matched = false;
    }
    return OK;
}

Error VariantValueReader::string_list(Variant& value) {
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    Vector<String> cs;
    while (true) {
        next(token);
        if (token.kind == VP::TK_PAREN_CLOSE) break;
        if (token.kind != VP::TK_STRING) return fail("Expected string");
        cs.push_back(token.value);
        next(token);
        if (token.kind == VP::TK_PAREN_CLOSE) break;
        if (token.kind != VP::TK_COMMA) return fail("Expected ',' or ')'");
    }
    value = to_pool(cs.ptr(), cs.size());
    return OK;
}

Error VariantValueReader::node_path(Variant& value) {
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    next(token);
    if (token.kind != VP::TK_STRING) return fail("Expected string as argument for NodePath()");
    value = NodePath(String(token.value));
    next(token);
    if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
    return OK;
}

Error VariantValueReader::rid(Variant& value) {
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    next(token);
    if (token.kind != VP::TK_NUMBER) return fail("Expected number as argument");
    value = token.value;
    next(token);
    if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
    return OK;
}

// A new object of the named class with the listed properties set on it.
// A reference-counted object is held by its first reference from the start,
// so a failing form releases it; a plain object is deleted on failure.
Error VariantValueReader::object(Variant& value, int p_depth) {
    if (p_depth >= VP::MAX_NESTING_DEPTH) {
        return fail("Values nested deeper than " + itos(VP::MAX_NESTING_DEPTH) + " levels");
    }
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    next(token);
    if (token.kind != VP::TK_IDENTIFIER) return fail("Expected identifier with type of object");
    const String type = token.value;
    Object* obj = ClassDB::instance(type);
    if (!obj) return fail("Can't instance Object() of type: " + type);
    Reference* counted = Object::cast_to<Reference>(obj);
    Ref<Reference> held;
    if (counted) held = Ref<Reference>(counted);

    Error e = object_properties(obj, p_depth);
    if (e) {
        if (!counted) memdelete(obj);
        return e;
    }
    if (counted) {
        value = held;
    } else {
        value = obj;
    }
    return OK;
}

// From the comma after the class name up to the closing parenthesis.
Error VariantValueReader::object_properties(Object* p_object, int p_depth) {
    Token token;
    next(token);
    if (token.kind != VP::TK_COMMA) return fail("Expected ',' after object type");
    bool at_key = true;
    bool need_comma = false;
    StringName key;
    while (true) {
        if (stream->is_eof()) return fail("Unexpected End of File while parsing Object()", ERR_FILE_CORRUPT);
        Error e = next(token);
        if (e) return e;
        if (at_key) {
            if (token.kind == VP::TK_PAREN_CLOSE) return OK;
            if (need_comma) {
                if (token.kind != VP::TK_COMMA) return fail("Expected '}' or ','");
                need_comma = false;
                continue;
            }
            if (token.kind != VP::TK_STRING) return fail("Expected property name as string");
            key = String(token.value);
            e = next(token);
            if (e) return e;
            if (token.kind != VP::TK_COLON) return fail("Expected ':'");
            at_key = false;
        } else {
            Variant v;
            e = value(token, v, p_depth + 1);
            if (e) return e;
            p_object->set(key, v);
            need_comma = true;
            at_key = true;
        }
    }
}

Error VariantValueReader::resource(const String& id, Variant& value) {
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    VP::ResourceParseCallback callback = nullptr;
    if (res_parser) {
        if (id == "Resource")
            callback = res_parser->parse_resource;
        else if (id == "ExtResource")
            callback = res_parser->parse_ext_resource;
        else
            callback = res_parser->parse_sub_resource;
    }
    if (callback) {
        RES res;
        Error e = callback(res_parser->user_data, stream, res, line, err);
        if (e) return e;
        value = res;
        return OK;
    }
    next(token);
    if (token.kind != VP::TK_STRING) return fail("Expected string as argument for Resource().");
    const String path = token.value;
    RES res = ResourceLoader::load(path);
    if (res.is_null()) return fail("Can't load resource at path: '" + path + "'.");
    next(token);
    if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
    value = res;
    return OK;
}

// A new event of the class T, held as an input event.
template <class T> static T* new_event(Ref<InputEvent>& r_holder) {
    Ref<T> event;
    event.instance();
    r_holder = event;
    return event.ptr();
}

// The event forms: NONE, KEY with a key name or code and optional modifier
// letters, MBUTTON and JBUTTON with a button index, JAXIS with an axis and
// its value.
Error VariantValueReader::input_event(Variant& value) {
    Token token;
    next(token);
    if (token.kind != VP::TK_PAREN_OPEN) return fail("Expected '('");
    next(token);
    if (token.kind != VP::TK_IDENTIFIER) return fail("Expected identifier");
    const String id = token.value;
    Ref<InputEvent> event;
    if (id == "NONE") {
        next(token);
        if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
    } else if (id == "KEY") {
        next(token);
        if (token.kind != VP::TK_COMMA) return fail("Expected ','");
        next(token);
        uint32_t code;
        if (token.kind == VP::TK_IDENTIFIER) {
            code = uint32_t(find_keycode(String(token.value)));
        } else if (token.kind == VP::TK_NUMBER) {
            code = token.value.operator unsigned int();
        } else {
            return fail("Expected string or integer for keycode");
        }
        String modifiers;
        next(token);
        if (token.kind == VP::TK_COMMA) {
            next(token);
            if (token.kind != VP::TK_IDENTIFIER) return fail("Expected identifier with modifier flas");
            modifiers = token.value;
            next(token);
            if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
        } else if (token.kind != VP::TK_PAREN_CLOSE) {
            return fail("Expected ')' or modifier flags.");
        }
        InputEventKey* key = new_event<InputEventKey>(event);
        key->set_scancode(code);
        key->set_control(modifiers.findn("C") >= 0);
        key->set_alt(modifiers.findn("A") >= 0);
        key->set_shift(modifiers.findn("S") >= 0);
        key->set_metakey(modifiers.findn("M") >= 0);
    } else if (id == "MBUTTON" || id == "JBUTTON") {
        next(token);
        if (token.kind != VP::TK_COMMA) return fail("Expected ','");
        next(token);
        if (token.kind != VP::TK_NUMBER) return fail("Expected button index");
        const int index = token.value;
        next(token);
        if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')'");
        if (id == "MBUTTON") {
            new_event<InputEventMouseButton>(event)->set_button_index(index);
        } else {
            new_event<InputEventJoypadButton>(event)->set_button_index(index);
        }
    } else if (id == "JAXIS") {
        next(token);
        if (token.kind != VP::TK_COMMA) return fail("Expected ','");
        next(token);
        if (token.kind != VP::TK_NUMBER) return fail("Expected axis index");
        const int axis = token.value;
        next(token);
        if (token.kind != VP::TK_COMMA) return fail("Expected ',' after axis index");
        next(token);
        if (token.kind != VP::TK_NUMBER) return fail("Expected axis sign");
        const float axis_value = token.value;
        next(token);
        if (token.kind != VP::TK_PAREN_CLOSE) return fail("Expected ')' for jaxis");
        InputEventJoypadMotion* motion = new_event<InputEventJoypadMotion>(event);
        motion->set_axis(axis);
        motion->set_axis_value(axis_value);
    } else {
        return fail("Invalid input event type.");
    }
    value = event;
    return OK;
}

Error VariantValueReader::value(Token& token, Variant& value, int p_depth) {
    // A container may not open at the depth limit, so nothing is read deeper than it.
    const bool opens = token.kind == VP::TK_BRACE_OPEN || token.kind == VP::TK_BRACKET_OPEN;
    if (opens && p_depth >= VP::MAX_NESTING_DEPTH) {
        return fail("Values nested deeper than " + itos(VP::MAX_NESTING_DEPTH) + " levels");
    }
    switch (token.kind) {
    case VP::TK_BRACE_OPEN: {
        Dictionary d;
        Error e = dictionary(d, p_depth + 1);
        if (e) return e;
        value = d;
        return OK;
    }
    case VP::TK_BRACKET_OPEN: {
        Array a;
        Error e = array(a, p_depth + 1);
        if (e) return e;
        value = a;
        return OK;
    }
    case VP::TK_STRING:
    case VP::TK_NUMBER:
    case VP::TK_COLOR:
        value = token.value;
        return OK;
    case VP::TK_IDENTIFIER:
        break;
    default:
        return fail(String("Expected value, got ") +
                    VP::tk_name[token.kind < VP::TK_MAX ? token.kind : VP::TK_ERROR] + ".");
    }
    const String id = token.value;
    if (id == "true")
        value = true;
    else if (id == "false")
        value = false;
    else if (id == "null" || id == "nil")
        value = Variant();
    else if (id == "inf")
        value = double(INFINITY);
    else if (id == "inf_neg")
        value = -double(INFINITY);
    else if (id == "nan")
        value = double(NAN);
    else if (id == "NodePath")
        return node_path(value);
    else if (id == "RID")
        return rid(value);
    else if (id == "Object")
        return object(value, p_depth);
    else if (id == "Resource" || id == "ExtResource" || id == "SubResource")
        return resource(id, value);
    else if (id == "InputEvent")
        return input_event(value);
    else {
        bool matched;
        Error e = math_form(id, value, matched);
        if (matched) return e;
        e = pool_form(id, value, matched);
        if (matched) return e;
        return fail("Unexpected identifier: '" + id + "'.");
    }
    return OK;
}

// Elements are read into a few slots of their own and moved into the array
// a batch at a time, so that a short array is allocated once. On a failure
// the array is dropped by the caller.
Error VariantValueReader::array(Array& array, int p_depth) {
    constexpr int BATCH = 8;
    Variant batch[BATCH];
    int held = 0;
    auto flush = [&]() {
        const int base = array.size();
        array.resize(base + held);
        for (int i = 0; i < held; i++) {
            array[base + i] = batch[i];
            batch[i] = Variant();
        }
        held = 0;
    };
    Token token;
    bool need_comma = false;
    while (true) {
        if (at_end()) return fail("Unexpected End of File while parsing array", ERR_FILE_CORRUPT);
        Error e = next(token);
        if (e) return e;
        if (token.kind == VP::TK_BRACKET_CLOSE) {
            if (held) flush();
            return OK;
        }
        if (need_comma) {
            if (token.kind != VP::TK_COMMA) return fail("Expected ','");
            need_comma = false;
            continue;
        }
        if (held == BATCH) flush();
        e = value(token, batch[held], p_depth);
        if (e) return e;
        held++;
        need_comma = true;
    }
}

Error VariantValueReader::dictionary(Dictionary& object, int p_depth) {
    bool at_key = true;
    Variant key;
    Token token;
    bool need_comma = false;
    while (true) {
        if (at_end()) return fail("Unexpected End of File while parsing dictionary", ERR_FILE_CORRUPT);
        if (at_key) {
            Error e = next(token);
            if (e) return e;
            if (token.kind == VP::TK_BRACE_CLOSE) return OK;
            if (need_comma) {
                if (token.kind != VP::TK_COMMA) return fail("Expected '}' or ','");
                need_comma = false;
                continue;
            }
            e = value(token, key, p_depth);
            if (e) return e;
            e = next(token);
            if (e) return e;
            if (token.kind != VP::TK_COLON) return fail("Expected ':'");
            at_key = false;
        } else {
            Error e = next(token);
            if (e) return e;
            // Read straight into its place: on a failure the caller drops the whole dictionary.
            e = value(token, object[key], p_depth);
            if (e) return e;
            need_comma = true;
            at_key = true;
        }
    }
}

Error VariantParser::parse_value(Token& token, Variant& value, Stream* p_stream, int& line, String& r_err_str,
                                 ResourceParser* p_res_parser) {
    VariantValueReader reader{p_stream, line, r_err_str, p_res_parser};
    return reader.value(token, value, 0);
}

Error VariantParser::parse(Stream* p_stream, Variant& r_ret, String& r_err_str, int& r_err_line,
                           ResourceParser* p_res_parser) {
    Token token;
    Error err = get_token(p_stream, token, r_err_line, r_err_str);
    if (err) return err;
    if (token.kind == TK_EOF) return ERR_FILE_EOF;
    return parse_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser);
}
