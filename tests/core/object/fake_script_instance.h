#pragma once

// A script instance for tests: it keeps the properties it declares, answers
// the methods it declares through a callback, records every notification
// and can say how it fails a call.

#include <functional>
#include <string>
#include <vector>

#include "core/map.h"
#include "core/script_language.h"

namespace orvik::test {

class FakeScriptInstance : public ScriptInstance {
public:
    typedef std::function<Variant(const Variant**, int, Variant::CallError&)> Method;

    Map<StringName, Variant> properties;
    Map<StringName, Method> methods;
    std::vector<int> notifications;
    std::vector<int>* notification_journal = nullptr; // outlives the instance when set
    bool has_text_form = false;
    String text_form;
    Ref<Script> script;

    void add_property(const StringName& p_name, const Variant& p_value) { properties[p_name] = p_value; }
    void add_method(const StringName& p_name, Method p_method) { methods[p_name] = std::move(p_method); }

    bool set(const StringName& p_name, const Variant& p_value) override {
        if (!properties.has(p_name)) return false;
        properties[p_name] = p_value;
        return true;
    }
    bool get(const StringName& p_name, Variant& r_ret) const override {
        const Map<StringName, Variant>::Element* E = properties.find(p_name);
        if (!E) return false;
        r_ret = E->get();
        return true;
    }
    void get_property_list(List<PropertyInfo>* p_list) const override {
        for (const Map<StringName, Variant>::Element* E = properties.front(); E; E = E->next()) {
            p_list->push_back(PropertyInfo(E->get().get_type(), E->key()));
        }
    }
    Variant::Type get_property_type(const StringName& p_name, bool* r_is_valid) const override {
        const Map<StringName, Variant>::Element* E = properties.find(p_name);
        if (r_is_valid) *r_is_valid = E != nullptr;
        return E ? E->get().get_type() : Variant::NIL;
    }
    void get_method_list(List<MethodInfo>* p_list) const override {
        for (const Map<StringName, Method>::Element* E = methods.front(); E; E = E->next()) {
            p_list->push_back(MethodInfo(String(E->key())));
        }
    }
    bool has_method(const StringName& p_method) const override { return methods.has(p_method); }
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        Map<StringName, Method>::Element* E = methods.find(p_method);
        if (!E) {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Variant::CallError::CALL_OK;
        return E->get()(p_args, p_argcount, r_error);
    }
    void notification(int p_what) override {
        notifications.push_back(p_what);
        if (notification_journal) notification_journal->push_back(p_what);
    }
    Ref<Script> get_script() const override { return script; }
    MultiplayerAPI::RPCMode get_rpc_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    MultiplayerAPI::RPCMode get_rset_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    ScriptLanguage* get_language() override { return nullptr; }
    String to_string(bool* r_valid) override {
        if (r_valid) *r_valid = has_text_form;
        return has_text_form ? text_form : String();
    }
};

} // namespace orvik::test
