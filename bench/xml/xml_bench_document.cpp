/*
 * Builds a deterministic XML catalogue of device records as UTF-8 text. Records are appended until
 * the text reaches the requested size, and the closing root tag follows. Each record mixes
 * attributes, nested elements, a variable number of app entries, entity references, optional
 * comments and leaf text. Because of this mix, parsers have every kind of content to handle.
 */
#include "xml_bench_document.h"

#include <random>

std::string MakeBenchDocument(size_t targetBytes) {
    // Some words are entity references. A parser must decode them inside both attribute values and
    // text.
    static const char* const kWords[] = {"cloud",       "phone",  "screen", "\xE8\xA7\x86\xE9\xA2\x91",
                                         "record",      "script", "&amp;",  "plan",
                                         "&lt;tap&gt;", "device", "group",  "sync"};
    // The fixed seed gives the same document, and so the same counts, on every run.
    std::mt19937 rng(42);
    auto word = [&] { return std::string(kWords[rng() % 12]); };
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog version=\"2\">\n";
    // The size is checked only before each record. The result exceeds targetBytes by up to one
    // record plus the closing tag.
    for (int id = 0; doc.size() < targetBytes; ++id) {
        doc += "  <device id=\"d" + std::to_string(id) + "\" group=\"" + word() + "\" online=\"" +
               (rng() % 2 ? "yes" : "no") + "\">\n";
        doc += "    <name>" + word() + " " + word() + " " + std::to_string(id) + "</name>\n";
        doc +=
            "    <screen width=\"" + std::to_string(720 + rng() % 400) + "\" height=\"1280\" dpi=\"320\"/>\n";
        doc += "    <apps>\n";
        // a starts at rng() % 5 and counts down to 0, so each record gets 1 to 5 app elements.
        for (int a = static_cast<int>(rng() % 5); a >= 0; --a)
            doc += "      <app package=\"com." + word() + "." + std::to_string(a) + "\" version=\"1." +
                   std::to_string(rng() % 30) + "\">" + word() + "</app>\n";
        doc += "    </apps>\n";
        // About one record in four gets a comment, which the walkers skip.
        if (rng() % 4 == 0) doc += "    <!-- note " + std::to_string(id) + " -->\n";
        doc += "    <description>" + word() + " " + word() + " " + word() + " " + word() + "</description>\n";
        doc += "  </device>\n";
    }
    doc += "</catalog>\n";
    return doc;
}
