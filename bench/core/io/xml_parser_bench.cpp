// Pulling every node, name and attribute out of the shared MIME database,
// beside libxml2's text reader over the same bytes.

#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/io/xml_parser.h"
#include "core/pool_vector.h"
#include "core/string_name.h"

namespace {

const std::string& mime_document() {
    static const std::string text = [] {
        std::ifstream in("/usr/share/mime/packages/freedesktop.org.xml", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return text;
}

void BM_XMLParser_mime_database(benchmark::State& state) {
    static bool ready = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        return true;
    }();
    (void)ready;
    const std::string& text = mime_document();
    if (text.empty()) {
        state.SkipWithError("no MIME database");
        return;
    }
    Vector<uint8_t> bytes;
    bytes.resize(int(text.size()));
    memcpy(bytes.ptrw(), text.data(), text.size());
    for (auto _ : state) {
        Ref<XMLParser> parser;
        parser.instance();
        parser->open_buffer(bytes);
        int64_t nodes = 0;
        while (parser->read() == OK) {
            nodes++;
            if (parser->get_node_type() == XMLParser::NODE_TEXT) {
                benchmark::DoNotOptimize(parser->get_node_data());
            } else {
                benchmark::DoNotOptimize(parser->get_node_name());
            }
            for (int i = 0; i < parser->get_attribute_count(); i++) {
                benchmark::DoNotOptimize(parser->get_attribute_value(i));
            }
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_XMLParser_mime_database_libxml2(benchmark::State& state) {
    const std::string& text = mime_document();
    if (text.empty()) {
        state.SkipWithError("no MIME database");
        return;
    }
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(text.data(), int(text.size()), nullptr, nullptr, 0);
        int64_t nodes = 0;
        while (xmlTextReaderRead(reader) == 1) {
            nodes++;
            benchmark::DoNotOptimize(xmlTextReaderConstName(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
            while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
            }
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_XMLParser_mime_database)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XMLParser_mime_database_libxml2)->Unit(benchmark::kMillisecond);
