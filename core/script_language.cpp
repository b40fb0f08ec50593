#include "core/script_language.h"

#include "core/error_macros.h"

ScriptLanguage* ScriptServer::_languages[MAX_LANGUAGES] = {};
int ScriptServer::_language_count = 0;
bool ScriptServer::_languages_finished = false;

ScriptLanguage* ScriptServer::get_language(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
    return _languages[p_idx];
}

Error ScriptServer::register_language(ScriptLanguage* p_language) {
    ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE,
                        "Script languages limit has been reach, cannot register more.");
    for (int i = 0; i < _language_count; i++) {
        ERR_FAIL_COND_V_MSG(_languages[i] == p_language, ERR_ALREADY_EXISTS,
                            "Script language already registered.");
    }
    _languages[_language_count++] = p_language;
    return OK;
}

Error ScriptServer::unregister_language(ScriptLanguage* p_language) {
    for (int i = 0; i < _language_count; i++) {
        if (_languages[i] != p_language) continue;
        _language_count--;
        for (int j = i; j < _language_count; j++) _languages[j] = _languages[j + 1];
        _languages[_language_count] = nullptr;
        return OK;
    }
    return ERR_DOES_NOT_EXIST;
}

void ScriptServer::thread_enter() {
    for (int i = 0; i < _language_count; i++) _languages[i]->thread_enter();
}

void ScriptServer::thread_exit() {
    for (int i = 0; i < _language_count; i++) _languages[i]->thread_exit();
}
