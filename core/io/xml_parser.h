#pragma once

// A small, forgiving pull parser over XML text for scripts. Each read
// advances over one node (element start or end, text, comment, CDATA or a
// definition) and keeps only that node. It builds no tree, checks no
// nesting, resolves no external entities and never fails on malformed
// markup: every byte sequence gives some sequence of nodes.

#include "core/reference.h"
#include "core/type_info.h"
#include "core/vector.h"

class XMLParser : public Reference {
    ORVCLASS(XMLParser, Reference)

public:
    enum NodeType {
        NODE_NONE,
        NODE_ELEMENT,
        NODE_ELEMENT_END,
        NODE_TEXT,
        NODE_COMMENT,
        NODE_CDATA,
        NODE_UNKNOWN,
    };

    struct Attribute {
        String name;
        String value;
    };

private:
    // The document followed by one zero byte, which ends every scan.
    char* data = nullptr;
    char* P = nullptr;
    uint64_t length = 0;
    String node_string;
    bool empty_element = false;
    NodeType node_type = NODE_NONE;
    uint64_t node_start = 0;
    Vector<Attribute> attributes;

    bool _set_text(const char* p_start, const char* p_end);
    void _parse_closing_xml_element();
    void _ignore_definition();
    bool _parse_cdata();
    void _parse_comment();
    void _parse_opening_xml_element();
    // False when only short whitespace was left and no node was found.
    bool _parse_current_node();
    void _take_buffer(const uint8_t* p_bytes, uint64_t p_length);

protected:
    static void _bind_methods();

public:
    Error read();
    NodeType get_node_type() const { return node_type; }
    String get_node_name() const;
    String get_node_data() const;
    uint64_t get_node_offset() const { return node_start; }
    int get_attribute_count() const { return attributes.size(); }
    String get_attribute_name(int p_idx) const;
    String get_attribute_value(int p_idx) const;
    bool has_attribute(const String& p_name) const;
    String get_attribute_value(const String& p_name) const;
    String get_attribute_value_safe(const String& p_name) const; // the empty string when absent, no report
    bool is_empty() const { return empty_element; }
    int get_current_line() const { return 0; }

    void skip_section();
    Error seek(uint64_t p_pos);

    Error open(const String& p_path);
    Error open_buffer(const Vector<uint8_t>& p_buffer);

    void close();

    XMLParser() = default;
    ~XMLParser() override;
};

VARIANT_ENUM_CAST(XMLParser::NodeType)
