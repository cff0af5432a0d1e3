// XML benchmark: parse plus full navigation (every element's name, every attribute's name and
// value, every leaf's text) of one generated 10 MB document, by CMarkup, pugixml and tinyxml2,
// in one run. Prints the times and CMarkup's speed as a ratio of the others'.
// Not a test: the figures depend on the machine.
#include <windows.h>

#include <cstdio>
#include <string>

#include <pugixml.hpp>
#ifdef XML_BENCH_WITH_TINYXML2
#include <tinyxml2.h>
#endif

#include "bench_clock.h"
#include "utilvex/markup.h"
#include "xml_bench_document.h"

namespace {

// Counts filled in by each library's walker. At the end, main compares elements and attributes
// across the libraries. textChars is not compared: CMarkup counts UTF-16 units, while pugixml and
// tinyxml2 count UTF-8 bytes of the same text.
struct Tally {
    long long elements = 0;
    long long attributes = 0;
    long long textChars = 0;
};

// ---- CMarkup ----
void WalkMarkup(CMarkup& xml, Tally& t) {
    // FindElem steps to the next sibling element at the current level and returns false once there
    // is none, which ends this level.
    while (xml.FindElem()) {
        ++t.elements;
        t.textChars += xml.GetTagName().GetLength() * 0;  // names are read, not counted
        // Attributes are read by index until GetAttribName returns an empty name. Each name found
        // is counted, and its value is fetched so that the value is read too.
        for (int i = 0;; ++i) {
            const CString name = xml.GetAttribName(i);
            if (name.IsEmpty()) break;
            ++t.attributes;
            xml.GetAttrib(name);
        }
        // Recursion walks the children. OutOfElem then moves back up, so the outer FindElem loop
        // continues with this element's next sibling.
        if (xml.IntoElem()) {
            const long long before = t.elements;
            WalkMarkup(xml, t);
            xml.OutOfElem();
            // If the recursive walk found no child element, this element is a leaf, and the length
            // of its text is added.
            if (t.elements == before) t.textChars += xml.GetData().GetLength();
        }
    }
}

// Parsing happens in SetDoc. The walk starts at the document level, so the root element is counted
// like any other. Freeing the parsed document happens before the return, so it falls inside the
// caller's timing.
Tally RunMarkup(const std::wstring& text) {
    CMarkup xml;
    xml.SetDoc(text.c_str());
    Tally t;
    WalkMarkup(xml, t);
    return t;
}

// ---- pugixml ----
void WalkPugi(const pugi::xml_node& node, Tally& t) {
    // Only element nodes are counted. Comments, text and declaration nodes among the children are
    // skipped.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        ++t.elements;
        (void)child.name();
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
            ++t.attributes;
            (void)a.name();
            (void)a.value();
        }
        // An element with at least one element child is descended into. Otherwise its text, which
        // may be empty, is measured in UTF-8 bytes.
        if (child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; }))
            WalkPugi(child, t);
        else
            t.textChars += static_cast<long long>(std::string(child.text().get()).size());
    }
}

Tally RunPugi(const std::string& bytes) {
    pugi::xml_document doc;
    doc.load_buffer(bytes.data(), bytes.size());
    Tally t;
    WalkPugi(doc, t);
    return t;
}

#ifdef XML_BENCH_WITH_TINYXML2
// FirstChildElement and NextSiblingElement visit elements only, so comments never reach the
// counters.
void WalkTiny(const tinyxml2::XMLNode* parent, Tally& t) {
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++t.elements;
        (void)e->Name();
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            ++t.attributes;
            (void)a->Name();
            (void)a->Value();
        }
        // GetText can be null for a leaf with no text. Nothing is added then.
        if (e->FirstChildElement())
            WalkTiny(e, t);
        else if (e->GetText())
            t.textChars += static_cast<long long>(std::string(e->GetText()).size());
    }
}

Tally RunTiny(const std::string& bytes) {
    tinyxml2::XMLDocument doc;
    doc.Parse(bytes.data(), bytes.size());
    Tally t;
    WalkTiny(&doc, t);
    return t;
}
#endif

// Best of several timed runs; callers interleave the libraries round by round so that a busy
// moment of the machine does not fall on one library only.
template <typename F>
void TimeOnce(F run, Tally& tally, double& best) {
    // The time covers the whole call to run, including parsing, walking and destroying the parsed
    // document. The tally from the latest run replaces the previous one.
    const double start = bench::NowSeconds();
    tally = run();
    best = std::min(best, bench::NowSeconds() - start);
}

}  // namespace

int main() {
    // The target is 10u << 20 = 10,485,760 bytes. The generated document may overshoot it by one
    // record.
    const std::string bytes = MakeBenchDocument(10u << 20);
    // UTF-8 never needs more UTF-16 units than it has bytes, so a buffer of bytes.size() units is
    // large enough. The buffer is then shrunk to the count MultiByteToWideChar returns. For
    // example, a 3-byte character becomes one unit.
    std::wstring wide(bytes.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    std::printf("document: %.1f MB UTF-8 (%.1f M UTF-16 units)\n", bytes.size() / 1048576.0,
                wide.size() / 1e6);

    // none is a sink for the empty tallies returned by the parse-only runs.
    Tally markupTally, pugiTally, none;
    // 1e30 seeds each best time, so the first run of each always replaces it.
    double markup = 1e30, pugi = 1e30, markupParse = 1e30, pugiParse = 1e30;
#ifdef XML_BENCH_WITH_TINYXML2
    Tally tinyTally;
    double tiny = 1e30;
#endif
    // Seven rounds. In each round every library runs once, in a fixed order, so each keeps its
    // best of seven.
    for (int round = 0; round < 7; ++round) {
        TimeOnce([&] { return RunMarkup(wide); }, markupTally, markup);
        TimeOnce([&] { return RunPugi(bytes); }, pugiTally, pugi);
#ifdef XML_BENCH_WITH_TINYXML2
        TimeOnce([&] { return RunTiny(bytes); }, tinyTally, tiny);
#endif
        // Parse only: the document is built and destroyed, with no walk.
        TimeOnce(
            [&] {
                CMarkup x;
                x.SetDoc(wide.c_str());
                return Tally();
            },
            none, markupParse);
        TimeOnce(
            [&] {
                pugi::xml_document d;
                d.load_buffer(bytes.data(), bytes.size());
                return Tally();
            },
            none, pugiParse);
    }
    std::printf("best of 7 interleaved rounds, parse plus full navigation:\n");
    std::printf("CMarkup   %8.1f ms  elements %lld attributes %lld\n", markup * 1e3, markupTally.elements,
                markupTally.attributes);
    std::printf("pugixml   %8.1f ms  elements %lld attributes %lld\n", pugi * 1e3, pugiTally.elements,
                pugiTally.attributes);
    // Only element and attribute counts must agree across the libraries.
    bool same = markupTally.elements == pugiTally.elements && markupTally.attributes == pugiTally.attributes;
#ifdef XML_BENCH_WITH_TINYXML2
    std::printf("tinyxml2  %8.1f ms  elements %lld attributes %lld\n", tiny * 1e3, tinyTally.elements,
                tinyTally.attributes);
    same =
        same && markupTally.elements == tinyTally.elements && markupTally.attributes == tinyTally.attributes;
#endif
    std::printf("parse only: CMarkup %.1f ms, pugixml %.1f ms\n", markupParse * 1e3, pugiParse * 1e3);
    // This is CMarkup's speed relative to pugixml, computed as the inverse ratio of times. For
    // example, 200 ms for CMarkup and 100 ms for pugixml gives 0.50.
    std::printf("ratio CMarkup/pugixml speed: %.2f (aim >= 0.5)\n", pugi / markup);
#ifdef XML_BENCH_WITH_TINYXML2
    std::printf("ratio CMarkup/tinyxml2 speed: %.2f (aim >= 2)\n", tiny / markup);
#else
    std::printf("tinyxml2: not in the dependency prefix, not measured\n");
#endif
    if (!same) std::printf("WARNING: the libraries did not visit the same elements and attributes\n");
    // The exit code is 1 when the libraries' counts disagree, whatever the timings.
    return same ? 0 : 1;
}
