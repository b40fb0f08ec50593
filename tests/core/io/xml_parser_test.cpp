#include "core/io/xml_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::run_command;
using orvik::test::s8;
using orvik::test::u8;

Vector<uint8_t> xml_bytes(const std::string& p_text) {
    Vector<uint8_t> out;
    out.resize(int(p_text.size()));
    for (size_t i = 0; i < p_text.size(); i++) out.ptrw()[i] = uint8_t(p_text[i]);
    return out;
}

// One node per line: its type, the name or text, the empty flag and the attributes.
std::string describe(XMLParser& p_parser) {
    std::string out;
    while (p_parser.read() == OK) {
        out += std::to_string(int(p_parser.get_node_type())) + ":";
        out += p_parser.get_node_type() == XMLParser::NODE_TEXT ? u8(p_parser.get_node_data())
                                                                : u8(p_parser.get_node_name());
        if (p_parser.get_node_type() == XMLParser::NODE_ELEMENT) {
            if (p_parser.is_empty()) out += "/";
            for (int i = 0; i < p_parser.get_attribute_count(); i++) {
                out += " " + u8(p_parser.get_attribute_name(i)) + "=" + u8(p_parser.get_attribute_value(i));
            }
        }
        out += "\n";
    }
    return out;
}

std::string describe(const std::string& p_text) {
    Ref<XMLParser> parser;
    parser.instance();
    EXPECT_EQ(parser->open_buffer(xml_bytes(p_text)), OK);
    return describe(*parser.ptr());
}

class XMLParserTest : public orvik::test::VariantTestBase {};

TEST_F(XMLParserTest, NodesOfSmallDocuments) {
    struct Case {
        const char* text;
        const char* nodes;
    };
    const Case cases[] = {
        {"<a/>x", "1:a/\n"},
        {"<a />x", "1:a/\n"},
        {"<a b='1' c='x&amp;y'/>x", "1:a/ b=1 c=x&y\n"},
        {"<a b = \"1\">x", "1:a b=1\n"},
        // A value-less attribute takes the next quoted string, even past '>'.
        {"<a b>t<c d='v'>x", "1:a b>t<c=v\n"},
        {"<a b>no quote at all", "1:a\n"},
        {"<r>\n <a/>   <b/></r>\n", "1:r\n1:a/\n3:   \n1:b/\n2:r\n"},
        {"<r>&lt;<!--&lt;--><![CDATA[&lt;]]></r>\n", "1:r\n3:<\n4:&lt;\n5:&lt;\n2:r\n"},
        {"<?xml version='1.0'?><r/>\n", "6:?xml version='1.0'?\n1:r/\n"},
        {"<!DOCTYPE r [<!ENTITY e 'v'>]><r/>\n", "4:DOCTYPE r [<!ENTITY e 'v'>]\n1:r/\n"},
        {"<r></r >\n", "1:r\n2:r \n"},
        {"<!-- open comment", "4: open comment\n"},
        {"<![CDATA[]]>x", "5:\n"},
        {"<![CDA]]>xx", "5:xx\n"}, // the closing brackets fell in the skipped opener
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(c.text), c.nodes);
    }
    // With the zero byte kept inside the data.
    EXPECT_EQ(describe(std::string("<r>a\0<b/>x", 10)), "1:r\n3:a\n");
}

TEST_F(XMLParserTest, TheEndAfterShortWhitespaceIsTheEnd) {
    // A document ending in a closing tag and a line break (one or two bytes)
    // gives its last node once, then the end.
    for (const char* tail : {"\n", "\r\n", " \n"}) {
        SCOPED_TRACE(tail);
        Ref<XMLParser> parser;
        parser.instance();
        parser->open_buffer(xml_bytes(std::string("<r><a/></r>") + tail));
        std::vector<int> types;
        Error err;
        while ((err = parser->read()) == OK) types.push_back(parser->get_node_type());
        EXPECT_EQ(err, ERR_FILE_EOF);
        EXPECT_EQ(types, (std::vector<int>{1, 1, 2}));
    }
}

TEST_F(XMLParserTest, SeekSkipAndQueries) {
    Ref<XMLParser> parser;
    parser.instance();
    EXPECT_EQ(parser->read(), ERR_FILE_EOF); // no data
    {
        ReportCatcher catcher;
        EXPECT_EQ(parser->seek(0), ERR_FILE_EOF);
        EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
        EXPECT_EQ(catcher.count(), 2u);
    }
    ASSERT_EQ(parser->open_buffer(xml_bytes("<r><a x='1'><b/><c>t</c></a><d/></r>\n")), OK);
    EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_NONE);
    ASSERT_EQ(parser->read(), OK);
    ASSERT_EQ(parser->read(), OK);
    const uint64_t a_offset = parser->get_node_offset();
    EXPECT_EQ(u8(parser->get_attribute_value("x")), "1");
    EXPECT_TRUE(parser->has_attribute("x"));
    EXPECT_FALSE(parser->has_attribute("X"));
    parser->skip_section();
    EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
    EXPECT_EQ(u8(parser->get_node_name()), "a");
    EXPECT_EQ(parser->read(), OK);
    EXPECT_EQ(u8(parser->get_node_name()), "d");

    EXPECT_EQ(parser->seek(a_offset), OK);
    EXPECT_EQ(u8(parser->get_node_name()), "a");
    EXPECT_EQ(parser->get_current_line(), 0);

    ReportCatcher catcher;
    EXPECT_EQ(u8(parser->get_node_data()), ""); // not a text node
    EXPECT_EQ(u8(parser->get_attribute_name(5)), "");
    EXPECT_EQ(u8(parser->get_attribute_value("missing")), "");
    EXPECT_EQ(catcher.last().message, "Attribute not found: missing.");
    EXPECT_EQ(u8(parser->get_attribute_value_safe("missing")), "");
    EXPECT_EQ(catcher.count(), 3u);
    EXPECT_EQ(parser->seek(1000), ERR_FILE_EOF);
}

class XMLParserFilesTest : public orvik::test::ResourceFilesTestBase {};

TEST_F(XMLParserFilesTest, OpeningFiles) {
    Ref<XMLParser> parser;
    parser.instance();
    ReportCatcher catcher;
    EXPECT_NE(parser->open("res://missing.xml"), OK);
    EXPECT_EQ(catcher.last().message, "Cannot open file 'res://missing.xml'.");
    EXPECT_EQ(parser->open(put("empty.xml", "")), ERR_FILE_CORRUPT);
    EXPECT_EQ(parser->read(), ERR_FILE_EOF);
    ASSERT_EQ(parser->open(put("one.xml", "<r/>\n")), OK);
    EXPECT_EQ(parser->read(), OK);
    EXPECT_EQ(u8(parser->get_node_name()), "r");
}

// The element structure, attributes and text of real documents, as
// Python's expat reader sees them: "S name k=v ..." (attributes sorted),
// "E name" and "T text" with all whitespace removed from texts, which are
// gathered between tags.
const char* const SAX_EVENTS_PY = R"PY(
import re, sys, xml.parsers.expat
out=[]; text=['']
def flush():
    t=re.sub('[ \\t\\n\\r]','',text[0])
    if t: out.append('T '+t)
    text[0]=''
def start(name, attrs):
    flush()
    out.append(' '.join(['S '+name]+[k+'='+attrs[k] for k in sorted(attrs.keys())]))
def end(name): flush(); out.append('E '+name)
def chars(c): text[0]+=c
p=xml.parsers.expat.ParserCreate()
# Only the attributes the document writes, not defaults its DTD declares.
p.specified_attributes=True
p.StartElementHandler=start; p.EndElementHandler=end; p.CharacterDataHandler=chars
p.ParseFile(open(sys.argv[1],'rb'))
open(sys.argv[2],'w',encoding='utf-8').write('\n'.join(x.replace('\\','\\\\').replace('\n','\\n') for x in out)+'\n')
)PY";

std::string our_events(const std::string& p_path) {
    Ref<XMLParser> parser;
    parser.instance();
    EXPECT_EQ(parser->open(s8(p_path)), OK);
    std::vector<std::string> out;
    std::string text;
    auto flush = [&] {
        std::string t;
        for (char c : text)
            if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) t += c;
        if (!t.empty()) out.push_back("T " + t);
        text.clear();
    };
    while (parser->read() == OK) {
        switch (parser->get_node_type()) {
            case XMLParser::NODE_ELEMENT: {
                flush();
                std::vector<std::string> attrs;
                for (int i = 0; i < parser->get_attribute_count(); i++)
                    attrs.push_back(u8(parser->get_attribute_name(i)) + "=" + u8(parser->get_attribute_value(i)));
                std::sort(attrs.begin(), attrs.end());
                std::string line = "S " + u8(parser->get_node_name());
                for (const std::string& a : attrs) line += " " + a;
                out.push_back(line);
                if (parser->is_empty()) out.push_back("E " + u8(parser->get_node_name()));
                break;
            }
            case XMLParser::NODE_ELEMENT_END:
                flush();
                out.push_back("E " + u8(parser->get_node_name()));
                break;
            case XMLParser::NODE_TEXT: text += u8(parser->get_node_data()); break;
            case XMLParser::NODE_CDATA: text += u8(parser->get_node_name()); break;
            default: break;
        }
    }
    std::string joined;
    for (std::string line : out) {
        std::string escaped;
        for (char c : line) escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
        joined += escaped + "\n";
    }
    return joined;
}

std::vector<std::string> lines_of(const std::string& p_text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < p_text.size(); i++) {
        if (p_text[i] != '\n') continue;
        out.push_back(p_text.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

TEST_F(XMLParserFilesTest, RealDocumentsReadAsPythonsExpatReadsThem) {
    std::vector<std::string> files = {"/usr/share/mime/packages/freedesktop.org.xml", "/etc/fonts/fonts.conf"};
    const std::filesystem::path icons = "/usr/share/icons/Adwaita/scalable/places";
    if (std::filesystem::exists(icons)) {
        for (const auto& entry : std::filesystem::directory_iterator(icons)) {
            if (files.size() >= 12) break;
            const std::string bytes = orvik::test::read_file(entry.path());
            // Documents that declare their own entities need a DTD reader; ours keeps them as written.
            if (bytes.find("<!ENTITY") == std::string::npos) files.push_back(entry.path().string());
        }
    }
    project.write("sax.py", SAX_EVENTS_PY);
    int compared = 0;
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file)) continue;
        SCOPED_TRACE(file);
        ASSERT_EQ(run_command("xmllint --noout '" + file + "'"), 0);
        const std::string expected_path = (project / "expected.txt").string();
        ASSERT_EQ(run_command("python3 '" + (project / "sax.py").string() + "' '" + file + "' '" + expected_path + "'"),
                  0);
        // Compared line by line: a diff of two large texts would cost too much.
        const std::vector<std::string> expected = lines_of(orvik::test::read_file(expected_path));
        const std::vector<std::string> ours = lines_of(our_events(file));
        size_t same = 0;
        while (same < ours.size() && same < expected.size() && ours[same] == expected[same]) same++;
        EXPECT_EQ(ours.size(), expected.size());
        if (same < ours.size() && same < expected.size()) {
            ADD_FAILURE() << "line " << same << ": ours '" << ours[same] << "', SAX '" << expected[same] << "'";
        }
        compared++;
    }
    EXPECT_GE(compared, 2);
}

} // namespace
