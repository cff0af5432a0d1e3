// Random input: 100,000 generated documents, most of them then damaged at random, are parsed,
// walked, searched and edited. Nothing may crash or loop, the text is never changed by parsing,
// and the index after random edits still agrees with a fresh parse of the edited text.
// The generator is seeded: a failure names its iteration and repeats exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#include "utilvex/markup.h"
#include "xml_test_support.h"

namespace {

class DocGenerator {
public:
    explicit DocGenerator(unsigned seed) : rng_(seed) {}

    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::wstring Name() {
        static const wchar_t* const names[] = {L"a", L"b", L"item", L"x:y", L"_n", L"\u4E2D", L"row-1", L"A"};
        return names[Pick(8)];
    }

    std::wstring Text() {
        static const wchar_t* const pieces[] = {L"t",     L" ",      L"&amp;", L"&lt;",   L"&#x41;",
                                                L"&#65;", L"&euro;", L"\r\n",  L"\u6587", L"&bad;",
                                                L">",     L"\"",     L"'"};
        std::wstring s;
        for (int i = Pick(4); i > 0; --i) s += pieces[Pick(13)];
        return s;
    }

    std::wstring Element(int depth) {
        const std::wstring name = Name();
        std::wstring s = L"<" + name;
        for (int i = Pick(3); i > 0; --i)
            s += L" " + Name() + std::to_wstring(i) + (Pick(2) ? L"=\"v&amp;'\"" : L"='w&lt;\"'");
        if (Pick(4) == 0) return s + (Pick(2) ? L"/>" : L" />");
        s += L">";
        for (int i = depth < 4 ? Pick(4) : 0; i > 0; --i) {
            switch (Pick(6)) {
                case 0:
                    s += Text();
                    break;
                case 1:
                    s += L"<![CDATA[" + Text() + L"]]>";
                    break;
                case 2:
                    s += L"<!--" + std::wstring(Pick(2) ? L" c " : L"") + L"-->";
                    break;
                case 3:
                    s += L"<?pi " + Name() + L"?>";
                    break;
                default:
                    s += Element(depth + 1);
            }
        }
        return s + L"</" + name + L">";
    }

    std::wstring Document() {
        std::wstring s;
        if (Pick(3) == 0) s += L"<?xml version=\"1.0\"?>\r\n";
        if (Pick(6) == 0) s += L"<!DOCTYPE r [<!ELEMENT r ANY>]>";
        if (Pick(4) == 0) s += L"<!-- top -->\r\n";
        return s + Element(0) + (Pick(2) ? L"\r\n" : L"");
    }

    void Damage(std::wstring& s) {
        static const wchar_t chars[] = L"<>/!?-[]&;'\"= \r\nabCDATA#x";
        for (int i = 1 + Pick(4); i > 0; --i) {
            const int at = s.empty() ? 0 : Pick(static_cast<int>(s.size()) + 1);
            switch (Pick(5)) {
                case 0:
                    s.insert(s.begin() + at, chars[Pick(static_cast<int>(wcslen(chars)))]);
                    break;
                case 1:
                    if (at < static_cast<int>(s.size())) s.erase(at, 1 + Pick(3));
                    break;
                case 2:
                    s.resize(at);
                    break;
                case 3: {
                    const int from = Pick(static_cast<int>(s.size()) + 1);
                    s.insert(at, s.substr(from, Pick(12)));
                    break;
                }
                default:
                    if (at < static_cast<int>(s.size())) s[at] = chars[Pick(static_cast<int>(wcslen(chars)))];
            }
        }
    }

private:
    std::mt19937 rng_;
};

// Every element the index reaches must start where the text has its start tag.
bool IndexPointsAtTags(CMarkup& xml, int depth = 0) {
    while (xml.FindElem()) {
        const CString sub = xml.GetSubDoc();
        if (sub.Find((L"<" + xml.GetTagName()).GetString()) != 0) return false;
        if (depth < 50 && xml.IntoElem()) {
            if (!IndexPointsAtTags(xml, depth + 1)) return false;
            xml.OutOfElem();
        }
    }
    return true;
}

// Random edits at random places; every call must come back, whatever it answers.
void RandomEdits(CMarkup& xml, DocGenerator& gen, std::string& log) {
    for (int step = gen.Pick(6); step > 0; --step) {
        xml.ResetPos();
        xml.FindElem();
        for (int d = gen.Pick(3); d > 0 && xml.IntoElem(); --d)
            for (int k = gen.Pick(3); k >= 0; --k)
                if (!xml.FindElem()) break;
        log +=
            "at <" + Utf8(xml.GetTagName().str()) + "> child <" + Utf8(xml.GetChildTagName().str()) + ">: ";
        const int op = gen.Pick(10);
        try {
            switch (op) {
                case 0: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    const int f = gen.Pick(16);
                    log += "AddChildElem(" + Utf8(n) + "," + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.AddChildElem(n.c_str(), t.c_str(), f);
                    break;
                }
                case 1: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    const int f = gen.Pick(8);
                    log += "InsertElem(" + Utf8(n) + "," + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.InsertElem(n.c_str(), t.c_str(), f);
                    break;
                }
                case 2: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    log += "SetAttrib(" + Utf8(n) + "," + Utf8(t) + ")";
                    xml.SetAttrib(n.c_str(), t.c_str());
                    break;
                }
                case 3: {
                    const std::wstring t = gen.Text();
                    const int f = gen.Pick(2);
                    log += "SetData(" + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.SetData(t.c_str(), f);
                    break;
                }
                case 4:
                    log += "RemoveElem";
                    xml.RemoveElem();
                    break;
                case 5: {
                    const std::wstring e = gen.Element(2);
                    log += "SetElemContent(" + Utf8(e) + ")";
                    xml.SetElemContent(e.c_str());
                    break;
                }
                case 6: {
                    const int type = 1 << gen.Pick(8);
                    const std::wstring t = gen.Text();
                    log += "AddNode(" + std::to_string(type) + "," + Utf8(t) + ")";
                    xml.AddNode(type, t.c_str());
                    break;
                }
                case 7: {
                    const std::wstring e = gen.Element(2);
                    log += "AddSubDoc(" + Utf8(e) + ")";
                    xml.AddSubDoc(e.c_str());
                    break;
                }
                case 8:
                    log += "FindNode+RemoveNode";
                    if (xml.FindNode()) xml.RemoveNode();
                    break;
                default: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    log += "AddChildAttrib(" + Utf8(n) + "," + Utf8(t) + ")";
                    xml.AddChildAttrib(n.c_str(), t.c_str());
                }
            }
            log += "\n";
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " op " + std::to_string(op) + " at " +
                                     Utf8(xml.GetDoc().str()));
        }
        CMarkup probe(xml);
        probe.ResetPos();
        if (!IndexPointsAtTags(probe))
            throw std::runtime_error("index off after op " + std::to_string(op) + ": " +
                                     Utf8(xml.GetDoc().str()));
    }
}

TEST(MarkupFuzz, HundredThousandDocumentsNeitherCrashNorHang) {
    // Another seed can be tried with XML_FUZZ_SEED; the default keeps every run the same.
    const char* seedText = std::getenv("XML_FUZZ_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 0x5EEDu;
    DocGenerator gen(seed);
    int wellFormedSeen = 0, damagedSeen = 0;
    for (int iteration = 0; iteration < 100000; ++iteration) {
        std::wstring doc = gen.Document();
        const bool damage = gen.Pick(4) != 0;
        if (damage) gen.Damage(doc);
        CMarkup xml;
        const bool wellFormed = xml.SetDoc(doc.c_str());
        ASSERT_EQ(xml.GetDoc().str(), doc) << "iteration " << iteration;
        if (!damage) {
            ASSERT_TRUE(wellFormed) << "iteration " << iteration << ": generated documents are sound\n"
                                    << Utf8(doc) << "\n"
                                    << Utf8(xml.GetError().str());
        }
        (wellFormed ? wellFormedSeen : damagedSeen)++;
        xml.GetError();
        DumpTree(xml);
        int nodes = 0;
        while (xml.FindNode() && nodes <= static_cast<int>(doc.size())) ++nodes;
        ASSERT_LE(nodes, static_cast<int>(doc.size())) << "iteration " << iteration;
        const CMarkup beforeEdits(xml);
        std::string log;
        try {
            RandomEdits(xml, gen, log);
        } catch (const std::exception& e) {
            FAIL() << "seed " << seed << " iteration " << iteration << ": " << e.what() << "\n"
                   << Utf8(beforeEdits.GetDoc().str());
        }
        {
            // Sound or damaged, the index after the edits agrees with a fresh parse of the text.
            CMarkup fresh(xml.GetDoc());
            ASSERT_EQ(DumpTree(xml), DumpTree(fresh)) << "seed " << seed << " iteration " << iteration << "\n"
                                                      << Utf8(doc) << "\n----\n"
                                                      << log << "----\n"
                                                      << Utf8(xml.GetDoc().str());
        }
    }
    EXPECT_GT(wellFormedSeen, 25000);
    EXPECT_GT(damagedSeen, 25000);
}

}  // namespace
